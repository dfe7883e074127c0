#pragma once

#include <QAbstractListModel>
#include <QVariantMap>

// Today's observations for the list of the main window, newest first. Each item
// is a map of texts (species, count, timestamp, ...) and is identified by its
// timestamp, "date time".
class ObservationModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ObservationModel(QObject* parent = nullptr);

    // The keys of an item, in the order the roles are numbered: the item keys of the
    // column table, then "timestamp" and "timeValue".
    static const QStringList& keys();
    // The item with "timestamp" ("date time") and "timeValue" (the time) added.
    static QVariantMap withTimeKeys(QVariantMap item);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_items.size()); }
    // The row's line in the list: time, species, count and behaviour, each padded
    // on the left to its column.
    static QString rowText(const QVariantMap& item);
    Q_INVOKABLE QVariantMap get(int row) const;

    // Replaces the item of the same timestamp in place, or inserts the item before
    // the first older one.
    Q_INVOKABLE void insertIntoObservationListModel(const QVariantMap& observation);
    Q_INVOKABLE void clear();

signals:
    void countChanged();

private:
    QList<QVariantMap> m_items;
};
