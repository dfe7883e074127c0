#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QCache>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class ObservationDatabase;
class SqliteStatement;

// The review grid ("Choose Records"): every stored row of one date, or of all dates,
// by date and time (then type), track points included, with the observer's
// selection. Filling the grid reads only the row ids; a row's values and its
// fixed-width text are read and made when the row is shown, so that a whole cruise
// opens at once. Items carry the list keys of the column table, with the
// record number, date, time and position as stored, plus "selected" and "values".
class GridDataModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QVariantList selectedRows READ selectedRows NOTIFY selectionChanged)
    Q_PROPERTY(QStringList dates READ dates NOTIFY datesChanged)
    Q_PROPERTY(QVariantMap optionalFields READ optionalFields WRITE setOptionalFields NOTIFY
                   optionalFieldsChanged)
    // The column names above the rows, cell for cell as the rows' date, time and values
    // (a hidden column is left out of both).
    Q_PROPERTY(QString header READ header NOTIFY optionalFieldsChanged)

public:
    // The date chooser's entry that lists every row.
    static QString allDates() { return QStringLiteral("all dates"); }
    // The widths of the date and time that start each row's text.
    static constexpr int dateWidth = 10;
    static constexpr int timeWidth = 8;

    explicit GridDataModel(ObservationDatabase& database, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rowIds.size()); }
    QVariantList selectedRows() const;
    QStringList dates() const { return m_dates; }
    QVariantMap optionalFields() const { return m_optionalFields; }
    QString header() const;
    void setOptionalFields(const QVariantMap& fields);

    // One cell of the grid text: empty when the option key is switched off, l spaces
    // for a missing or empty value, otherwise the value's text cut to l characters and
    // padded on the left.
    static QString leftPadTrim(const QVariant& value, int length, const QString& option,
                               const QVariantMap& optionalFields);
    // Whether every element equals the first, a number equalling its text; true for
    // an empty list.
    Q_INVOKABLE static bool arrayAllEqual(const QVariantList& values);

    // Fills the grid with the rows of date ("all dates": every row); false when the
    // database could not be read (the grid then stays as it was).
    Q_INVOKABLE bool getAllData(const QString& date);
    // Rebuilds the date chooser's entries: today, the earlier dates of stored rows
    // newest first, then "all dates".
    Q_INVOKABLE void setEditDataInputModel(const QString& today);

    Q_INVOKABLE void setSingleGridRowSelected(int index);
    Q_INVOKABLE void setGridRowSelectedRange(int index);
    Q_INVOKABLE void toggleGridRowSelected(int index);

    // The item of a row, every value by its key.
    Q_INVOKABLE QVariantMap get(int index) const;
    // The selected items, in grid order.
    QList<QVariantMap> selectedItems() const;
    // For each key, the value shared by every selected item, or nothing when they
    // differ.
    Q_INVOKABLE QVariantMap commonValues() const;

signals:
    void countChanged();
    void selectionChanged();
    void datesChanged();
    void optionalFieldsChanged();

private:
    QString values(const QVariantList& columns) const;
    QVariantMap item(int index, const QVariantList& columns) const;
    // Every column of each row as text (null for a missing value), read when needed.
    QList<QVariantList> readValues(const QList<int>& rows) const;
    QVariantList rowValues(int row) const;
    static QVariantList columnTexts(const SqliteStatement& row);
    static constexpr int shownRowsKept = 512;
    void select(int index);
    void setSelected(int index, bool selected);

    ObservationDatabase& m_database;
    QList<qint64> m_rowIds; // the rows shown, in grid order
    // The values of the rows shown lately, so that a delegate's roles read a row once.
    mutable QCache<int, QVariantList> m_shownRows;
    QList<bool> m_selected; // by row
    QList<int> m_selection; // in the order rows were selected; the first is the anchor
    QStringList m_dates;
    QVariantMap m_optionalFields;
};
