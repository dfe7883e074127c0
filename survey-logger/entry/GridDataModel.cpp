/*
 * Lists the observation table's rows, for one day or for every day, as a QML list model. It holds
 * only row ids and reads a row's columns from the database when it is shown, through a cache of
 * rows kept by position. Each row can also be shown as a fixed-width text line, whose cells the
 * optional-field switches can hide. The selection is kept twice: per-row flags for constant-time
 * tests, and an ordered list whose first entry anchors range selection. With the problems filter
 * on, a background check made by the injected factory marks rows, and only the marked rows are
 * shown.
 */
#include "GridDataModel.h"

#include "store/NumberText.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"
#include "TextFormats.h"

#include <memory>
#include <utility>

namespace {

struct GridCell
{
    const char* column;
    int width;
    // Looked up in the optional-field map; an empty key never hides the cell.
    const char* option;  // optional-field key; empty: always shown
    const char* heading; // the column's name above it, short enough for its width
};

// The 36 cells of a grid row's text, in order.
const QList<GridCell>& gridCells()
{
    // Each name must appear in ObservationSchema::columnNames(). A name that is not found gives
    // index -1, whose value reads as null, so that cell shows as blanks.
    static const QList<GridCell> cells = {
        {"record", 4, "", "Rec"},
        {"trip_id", 5, "trip_id", "Trip"},
        {"transect", 4, "transect", "Tsct"},
        {"tx_width", 5, "tx_width", "TxWid"},
        {"latitude_wgs84", 7, "", "Lat"},
        {"longitude_wgs84", 9, "", "Lon"},
        {"on_off_transect", 3, "", "On"},
        {"type", 4, "", "Type"},
        {"species", 4, "", "Sp."},
        {"count", 4, "", "Cnt"},
        {"behavior", 16, "behavior_primary", "Behavior"},
        {"behavior_secondary", 16, "behavior_secondary", "Behavior 2"},
        {"age", 8, "age", "Age"},
        {"sex", 8, "sex", "Sex"},
        {"plumage", 8, "plumage", "Plumage"},
        {"distance", 4, "distance", "Dist"},
        {"angle", 3, "angle", "Ang"},
        {"bin", 8, "bin", "Bin"},
        {"user_select_1", 16, "user_select_1", "User select 1"},
        {"user_select_2", 16, "user_select_2", "User select 2"},
        {"user_text", 16, "user_text", "User text"},
        {"user_numeric", 4, "user_numeric", "UNum"},
        {"port_observer", 3, "port_observer", "PO"},
        {"starboard_observer", 3, "starboard_observer", "SO"},
        {"port_condition", 1, "port_condition", "P"},
        {"starboard_condition", 1, "starboard_condition", "S"},
        {"beaufort", 2, "beaufort", "Bf"},
        {"weather", 16, "weather", "Weather"},
        {"cloud_cover", 2, "cloud_cover", "CC"},
        {"fog_conc", 2, "fog_conc", "FC"},
        {"ice_type", 2, "ice_type", "IT"},
        {"ice_conc", 2, "ice_conc", "IC"},
        {"obs_side_io", 10, "obs_side_io", "Side I/O"},
        {"obs_side_ps", 10, "obs_side_ps", "Side P/S"},
        {"comments", 20, "comments", "Comments"},
        {"flock_id", 35, "flock_id", "Flock ID"},
    };
    return cells;
}

// Item keys whose values are kept as stored rather than as text.
bool keptAsStored(const QString& key)
{
    // record is handed out as an integer, or as a null variant when it is empty; every other key
    // goes through TextFormats::fieldToString.
    return key == QLatin1String("record");
}

// The role numbers: one per item key of the column table, then these.
enum ExtraRole
{
    // Offsets past the last item-key role: with N item keys, selected is Qt::UserRole + 1 + N,
    // values is N + 2 and problems is N + 3 above Qt::UserRole. roleNames() and data() both count
    // this way.
    SelectedRole = 0,
    ValuesRole = 1,
    ProblemsRole = 2
};

// The role of the "selected" flag, after the roles of the item keys.
int selectedRole()
{
    // Computed once, which takes the number of item keys as fixed for the run.
    static const int role =
        Qt::UserRole + 1 + static_cast<int>(ObservationSchema::itemKeys().size()) + SelectedRole;
    return role;
}

int columnIndex(const char* column)
{
    // Positions in columnNames(), used as positions in the value list read for a row.
    static const QStringList names = ObservationSchema::columnNames();
    return static_cast<int>(names.indexOf(QLatin1String(column)));
}

} // namespace

GridDataModel::GridDataModel(ObservationDatabase& database, QObject* parent)
    : QAbstractListModel(parent), m_database(database), m_shownRows(shownRowsKept)
{
    connect(&m_problemCheckTask, &BackgroundTask::runningChanged, this,
            &GridDataModel::checkingProblemsChanged);
}

int GridDataModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: no index has children.
    return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> GridDataModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    const QStringList keys = ObservationSchema::itemKeys();
    for (int i = 0; i < keys.size(); ++i) {
        roles.insert(Qt::UserRole + 1 + i, keys.at(i).toUtf8());
    }
    const int extra = Qt::UserRole + 1 + static_cast<int>(keys.size());
    roles.insert(extra + SelectedRole, "selected");
    roles.insert(extra + ValuesRole, "values");
    roles.insert(extra + ProblemsRole, "problems");
    return roles;
}

QVariant GridDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const int keyCount = static_cast<int>(ObservationSchema::itemKeys().size());
    // The role's offset into itemKeys(): role Qt::UserRole + 1 is itemKeys()[0].
    const int key = role - Qt::UserRole - 1;
    if (key == keyCount + SelectedRole) {
        return m_selected.at(index.row());
    }
    if (key == keyCount + ValuesRole) {
        // The whole row rendered as the grid's text line, cells joined by two blanks.
        return values(rowValues(index.row()));
    }
    if (key == keyCount + ProblemsRole) {
        return problemsOf(index.row());
    }
    if (key < 0 || key >= keyCount) {
        return {};
    }
    // Each key role builds the full item; the row's values come from the cache after the first
    // read.
    return get(index.row()).value(ObservationSchema::itemKeys().at(key));
}

QVariantMap GridDataModel::get(int index) const
{
    if (index < 0 || index >= count()) {
        return {};
    }
    return item(index, rowValues(index));
}

QVariantMap GridDataModel::item(int index, const QVariantList& columns) const
{
    QVariantMap item;
    int i = 0;
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        // value() gives null past the list's end, so a row deleted since listing (read as an empty
        // list) gives empty fields rather than a failure.
        const QVariant value = columns.value(i++);
        if (!*column.key) {
            continue;
        }
        const QString key = QString::fromLatin1(column.key);
        if (keptAsStored(key)) {
            item.insert(key, value.isNull() ? QVariant() : QVariant(value.toLongLong()));
        } else {
            item.insert(key, TextFormats::fieldToString(value));
        }
    }
    item.insert(QStringLiteral("selected"), m_selected.at(index));
    return item;
}

QString GridDataModel::leftPadTrim(const QVariant& value, int length, const QString& option,
                                   const QVariantMap& optionalFields)
{
    // A cell is hidden only when its option is in the map and false; an option that is absent
    // shows it. A hidden cell is empty, not blanks, so the line loses its width but keeps the
    // two-blank separators on each side.
    if (!option.isEmpty() && optionalFields.contains(option) &&
        !optionalFields.value(option).toBool()) {
        return QString();
    }
    const QString text = value.isNull() ? QString() : value.toString();
    if (text.isEmpty()) {
        return QString(length, QLatin1Char(' '));
    }
    // Longer text is cut on the right and shorter text padded on the left: "Behavior" at width 3
    // gives "Beh", and "7" at width 4 gives "   7".
    return text.left(length).rightJustified(length, QLatin1Char(' '));
}

QString GridDataModel::header() const
{
    QStringList cells{QStringLiteral("Date").leftJustified(dateWidth),
                      QStringLiteral("Time").leftJustified(timeWidth)};
    for (const GridCell& cell : gridCells()) {
        cells << leftPadTrim(QString::fromLatin1(cell.heading), cell.width,
                             QString::fromLatin1(cell.option), m_optionalFields);
    }
    return cells.join(QStringLiteral("  "));
}

QString GridDataModel::values(const QVariantList& columns) const
{
    QStringList cells;
    for (const GridCell& cell : gridCells()) {
        cells << leftPadTrim(columns.value(columnIndex(cell.column)), cell.width,
                             QString::fromLatin1(cell.option), m_optionalFields);
    }
    return cells.join(QStringLiteral("  "));
}

void GridDataModel::setOptionalFields(const QVariantMap& fields)
{
    if (fields == m_optionalFields) {
        return;
    }
    m_optionalFields = fields;
    emit optionalFieldsChanged();
    // Every row is announced, with no roles named, since any row's line may change.
    if (count() > 0) {
        emit dataChanged(index(0), index(count() - 1));
    }
}

bool GridDataModel::arrayAllEqual(const QVariantList& values)
{
    for (const QVariant& value : values) {
        // Compared as text, so the integer 1 and the text "1" count as equal; an empty list gives
        // true.
        if (value.toString() != values.first().toString()) {
            return false;
        }
    }
    return true;
}

bool GridDataModel::getAllData(const QString& date)
{
    // The all-dates entry becomes an empty day; m_date keeps it too, and the problem check runs
    // with it.
    const QString day = date == allDates() ? QString() : date;
    const StoreValue<QList<qint64>> rows = m_database.rowIdsByDateAndTime(day);
    if (!rows.ok()) {
        // On a failed read the rows shown before stay as they are.
        return false;
    }
    m_allRowIds = rows.value();
    m_date = day;
    showRows();
    if (m_problemsOnly) {
        startProblemCheck();
    }
    return true;
}

void GridDataModel::showRows()
{
    beginResetModel();
    if (m_problemsOnly) {
        m_rowIds.clear();
        // Keeps the date-and-time order of the full list.
        for (const qint64 row : std::as_const(m_allRowIds)) {
            if (m_problems.contains(row)) {
                m_rowIds << row;
            }
        }
    } else {
        m_rowIds = m_allRowIds;
    }
    // The cache and the selection go by row position, so both are emptied whenever the positions
    // may change.
    m_shownRows.clear();
    m_selected = QList<bool>(m_rowIds.size(), false);
    m_selection.clear();
    endResetModel();
    emit countChanged();
    emit selectionChanged();
}

void GridDataModel::setProblemsOnly(bool on)
{
    if (on == m_problemsOnly) {
        return;
    }
    m_problemsOnly = on;
    if (!on) {
        m_problems.clear(); // checked again when the filter is next turned on
    }
    showRows();
    emit problemsOnlyChanged();
    // Started after showRows: the problems were cleared when the filter went off, so the grid
    // shows no rows until the check finishes.
    if (on) {
        startProblemCheck();
    }
}

void GridDataModel::setProblemCheck(std::function<GridProblemCheck()> make)
{
    m_makeProblemCheck = std::move(make);
}

QString GridDataModel::problemsOf(int index) const
{
    if (index < 0 || index >= count()) {
        return {};
    }
    return m_problems.value(m_rowIds.at(index)).join(QLatin1Char('\n'));
}

void GridDataModel::recheckProblems()
{
    if (m_problemsOnly) {
        startProblemCheck();
    }
}

void GridDataModel::startProblemCheck()
{
    // With no factory set, no check runs and the filter shows only rows already in m_problems.
    if (!m_makeProblemCheck) {
        return;
    }
    if (m_problemCheckTask.running()) {
        // One check at a time: a request during a run is noted and replayed when the run ends.
        m_recheckWanted = true;
        return;
    }
    // The check is made on this thread and copied into the worker; the day is passed as both ends
    // of the range.
    const GridProblemCheck check = m_makeProblemCheck();
    auto outcome =
        std::make_shared<StoreValue<QHash<qint64, QStringList>>>(QHash<qint64, QStringList>());
    const QString date = m_date;
    m_problemCheckTask.start(
        [check, date, outcome](const BackgroundTask::Progress&) {
            *outcome = check.run(date, date);
        },
        [this, outcome] { finishProblemCheck(*outcome); });
}

void GridDataModel::finishProblemCheck(const StoreValue<QHash<qint64, QStringList>>& outcome)
{
    // Read and cleared first, so every return below leaves the flag reset.
    const bool rowsChangedMeanwhile = std::exchange(m_recheckWanted, false);
    if (!m_problemsOnly) {
        return; // the filter was turned off meanwhile
    }
    if (rowsChangedMeanwhile) {
        // What the check found may be out of date.
        startProblemCheck();
        return;
    }
    // On failure the rows and problems found before are kept.
    if (!outcome.ok()) {
        emit problemCheckFailed(outcome.error());
        return;
    }
    m_problems = outcome.value();
    showRows();
}

void GridDataModel::setEditDataInputModel(const QString& today)
{
    QStringList dates{today};
    dates << m_database.datesBefore(today).value(); // none when the table cannot be read
    dates << allDates();
    if (dates != m_dates) {
        m_dates = dates;
        emit datesChanged();
    }
}

void GridDataModel::setSelected(int index, bool selected)
{
    // No range check here: the callers pass rows they have already checked.
    if (m_selected.at(index) != selected) {
        m_selected[index] = selected;
        emit dataChanged(this->index(index), this->index(index), {selectedRole()});
    }
}

void GridDataModel::select(int index)
{
    // The flags say in constant time whether the row is already in the selection.
    if (!m_selected.at(index)) {
        m_selection << index;
    }
    setSelected(index, true);
}

void GridDataModel::setSingleGridRowSelected(int index)
{
    if (index < 0 || index >= count()) {
        return;
    }
    for (int row : std::as_const(m_selection)) {
        setSelected(row, false);
    }
    m_selection.clear();
    select(index);
    emit selectionChanged();
}

void GridDataModel::setGridRowSelectedRange(int index)
{
    if (index < 0 || index >= count()) {
        return;
    }
    if (m_selection.isEmpty()) {
        setSingleGridRowSelected(index);
        return;
    }
    const int anchor = m_selection.first();
    // The anchor is already selected, so the range runs from the row after it to index, or from
    // index to the row before it: with anchor 5, index 8 adds rows 6 to 8, and index 2 adds rows 2
    // to 4. Index 5 gives first 5 and last 4, an empty range. Rows selected outside the range stay
    // selected.
    const int first = index > anchor ? anchor + 1 : index;
    const int last = index > anchor ? index : anchor - 1;
    // In time linear in the range's length: the flags say at once whether a row is in the
    // selection already, and the views hear of the range's flags once.
    for (int row = first; row <= last; ++row) {
        if (!m_selected.at(row)) {
            m_selected[row] = true;
            m_selection << row;
        }
    }
    if (first <= last) {
        emit dataChanged(this->index(first), this->index(last), {selectedRole()});
    }
    emit selectionChanged();
}

void GridDataModel::toggleGridRowSelected(int index)
{
    if (index < 0 || index >= count()) {
        return;
    }
    // removeOne scans the list, in time linear in the selection's size.
    if (m_selection.removeOne(index)) {
        setSelected(index, false);
    } else {
        select(index);
    }
    emit selectionChanged();
}

QVariantList GridDataModel::selectedRows() const
{
    QVariantList rows;
    // In the order the rows were selected, not in row order.
    for (int row : m_selection) {
        rows << row;
    }
    return rows;
}

QList<QVariantMap> GridDataModel::selectedItems() const
{
    QList<int> rows;
    // Goes by the flags, so the items come in row order, unlike selectedRows().
    for (int row = 0; row < count(); ++row) {
        if (m_selected.at(row)) {
            rows << row;
        }
    }
    // A single database read for every selected row, bypassing the cache.
    const QList<QVariantList> columns = readValues(rows);
    QList<QVariantMap> items;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        items << item(rows.at(i), columns.at(i));
    }
    return items;
}

QList<QVariantList> GridDataModel::readValues(const QList<int>& rows) const
{
    QList<qint64> rowIds;
    for (const int row : rows) {
        rowIds << m_rowIds.at(row);
    }
    // A row deleted since the grid was filled reads as empty.
    QList<QVariantList> values(rows.size());
    // The callback's index is the position in rowIds, so the results line up with rows.
    m_database.readRows(rowIds, [&values](qsizetype index, const SqliteStatement& row) {
        values[index] = columnTexts(row);
    });
    return values;
}

QVariantList GridDataModel::rowValues(int row) const
{
    if (const QVariantList* shown = m_shownRows.object(row)) {
        return *shown;
    }
    const QVariantList values = readValues({row}).constFirst();
    m_shownRows.insert(row, new QVariantList(values));
    return values;
}

QVariantList GridDataModel::columnTexts(const SqliteStatement& row)
{
    QVariantList texts;
    const int columns = row.columnCount();
    texts.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        // Integers and reals become text here, reals in their shortest form; nulls stay null so an
        // empty cell differs from an empty text. Every other kind is read as UTF-8 text.
        switch (row.kind(i)) {
        case SqliteStatement::Kind::Null:
            texts << QVariant();
            break;
        case SqliteStatement::Kind::Integer:
            texts << QString::number(row.integer(i));
            break;
        case SqliteStatement::Kind::Real:
            texts << QString::fromLatin1(NumberText::shortest(row.real(i)));
            break;
        default:
            texts << QString::fromUtf8(row.utf8(i));
        }
    }
    return texts;
}

QVariantMap GridDataModel::commonValues() const
{
    const QList<QVariantMap> items = selectedItems();
    QVariantMap common;
    if (items.isEmpty()) {
        return common;
    }
    // A key goes into the result only when every selected item holds the same text for it: items
    // with species A, A and B leave species out.
    for (const QString& key : ObservationSchema::itemKeys()) {
        if (key == QLatin1String("record") || key == QLatin1String("latitude") ||
            key == QLatin1String("longitude")) {
            continue; // not offered for a batch edit
        }
        QVariantList values;
        for (const QVariantMap& item : items) {
            values << item.value(key);
        }
        if (arrayAllEqual(values)) {
            common.insert(key, values.first());
        }
    }
    return common;
}
