#pragma once

#include "BackgroundTask.h"
#include "GridProblemCheck.h"

#include <functional>
#include <QAbstractListModel>
#include <QByteArray>
#include <QCache>
#include <QHash>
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
// The "Problems" filter shows only the rows the data checks flag, each with its findings
// ("problems", one sentence a line); the check runs beside the window, again after each
// edit.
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
    Q_PROPERTY(bool problemsOnly READ problemsOnly WRITE setProblemsOnly NOTIFY problemsOnlyChanged)
    // The data checks are running for the filter.
    Q_PROPERTY(bool checkingProblems READ checkingProblems NOTIFY checkingProblemsChanged)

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
    bool problemsOnly() const { return m_problemsOnly; }
    void setProblemsOnly(bool on);
    bool checkingProblems() const { return m_problemCheckTask.running(); }
    // Makes the check the filter runs, on the window's thread, from the settings of the
    // moment; without one the filter shows no row.
    void setProblemCheck(std::function<GridProblemCheck()> make);
    // The findings of a shown row, one sentence a line; empty for a row without any.
    QString problemsOf(int index) const;
    // The rows may have changed (an edit): the filter checks them again.
    Q_INVOKABLE void recheckProblems();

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
    void problemsOnlyChanged();
    void checkingProblemsChanged();
    // The check could not read the rows: why.
    void problemCheckFailed(const QString& error);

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
    // Shows the rows read, or with the filter on those with a finding; no row selected.
    void showRows();
    void startProblemCheck();
    void finishProblemCheck(const StoreValue<QHash<qint64, QStringList>>& outcome);

    ObservationDatabase& m_database;
    QList<qint64> m_allRowIds; // the rows of the date, in grid order
    QList<qint64> m_rowIds;    // the rows shown, in grid order
    // The values of the rows shown lately, so that a delegate's roles read a row once.
    mutable QCache<int, QVariantList> m_shownRows;
    QList<bool> m_selected; // by row
    QList<int> m_selection; // in the order rows were selected; the first is the anchor
    QStringList m_dates;
    QVariantMap m_optionalFields;
    QString m_date; // the rows' date; empty: all dates
    bool m_problemsOnly = false;
    std::function<GridProblemCheck()> m_makeProblemCheck;
    QHash<qint64, QStringList> m_problems; // by row id, from the last check
    BackgroundTask m_problemCheckTask;
    bool m_recheckWanted = false; // asked for while a check ran
};
