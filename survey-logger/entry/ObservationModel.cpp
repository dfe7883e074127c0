#include "ObservationModel.h"

#include "store/ObservationSchema.h"
#include "TextFormats.h"

ObservationModel::ObservationModel(QObject* parent) : QAbstractListModel(parent) {}

const QStringList& ObservationModel::keys()
{
    // Every value of the column table, then the two the list adds.
    static const QStringList names = ObservationSchema::itemKeys()
                                     << QStringLiteral("timestamp") << QStringLiteral("timeValue");
    return names;
}

QVariantMap ObservationModel::withTimeKeys(QVariantMap item)
{
    const QString time = item.value(QStringLiteral("time")).toString();
    item.insert(QStringLiteral("timestamp"),
                item.value(QStringLiteral("date")).toString() + QLatin1Char(' ') + time);
    item.insert(QStringLiteral("timeValue"), time);
    return item;
}

int ObservationModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ObservationModel::data(const QModelIndex& index, int role) const
{
    const int key = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= count() || key < 0 || key > keys().size()) {
        return {};
    }
    if (key == keys().size()) {
        return rowText(m_items.at(index.row()));
    }
    return m_items.at(index.row()).value(keys().at(key), QString());
}

QHash<int, QByteArray> ObservationModel::roleNames() const
{
    QHash<int, QByteArray> roles;
    for (int i = 0; i < keys().size(); ++i) {
        roles.insert(Qt::UserRole + 1 + i, keys().at(i).toUtf8());
    }
    roles.insert(Qt::UserRole + 1 + static_cast<int>(keys().size()), "rowText");
    return roles;
}

QString ObservationModel::rowText(const QVariantMap& item)
{
    auto cell = [&item](const char* key, int width) {
        return TextFormats::leftPad(item.value(QString::fromLatin1(key)).toString(), width);
    };
    return cell("timeValue", 8) + QLatin1Char(' ') + cell("species", 5) + QLatin1Char(' ') +
           cell("count", 4) + QLatin1Char(' ') + cell("primaryBehavior", 8);
}

QVariantMap ObservationModel::get(int row) const
{
    return row >= 0 && row < count() ? m_items.at(row) : QVariantMap();
}

void ObservationModel::insertIntoObservationListModel(const QVariantMap& observation)
{
    // The list runs from the newest time stamp to the oldest: the place of a new item
    // is found by halving, however long the day's list has grown.
    const QString timestamp = observation.value(QStringLiteral("timestamp")).toString();
    auto timestampAt = [this](int row) {
        return m_items.at(row).value(QStringLiteral("timestamp")).toString();
    };
    int low = 0;
    // Most often the new item is the newest of all and goes first.
    int high = count() == 0 || timestampAt(0) < timestamp ? 0 : count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (timestampAt(middle) > timestamp) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const int row = low;
    if (row < count() && timestampAt(row) == timestamp) {
        // The row is made anew, so that its view works out its colours again.
        beginRemoveRows(QModelIndex(), row, row);
        m_items.removeAt(row);
        endRemoveRows();
        beginInsertRows(QModelIndex(), row, row);
        m_items.insert(row, observation);
        endInsertRows();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_items.insert(row, observation);
    endInsertRows();
    emit countChanged();
}

void ObservationModel::clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
    emit countChanged();
}
