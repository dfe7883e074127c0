/*
 * Holds a list of texts as a list model for views, each exposed under the roles text and enabled.
 */
#include "ChoiceListModel.h"

ChoiceListModel::ChoiceListModel(QObject* parent) : QAbstractListModel(parent) {}

int ChoiceListModel::rowCount(const QModelIndex& parent) const
{
    // A list model has rows only at the root; any valid parent has none.
    return parent.isValid() ? 0 : count();
}

QVariant ChoiceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    switch (role) {
    case TextRole:
    case Qt::DisplayRole:
        return m_texts.at(index.row());
    case EnabledRole:
        // Every choice in this model is enabled.
        return true;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChoiceListModel::roleNames() const
{
    return {{TextRole, "text"}, {EnabledRole, "enabled"}};
}

void ChoiceListModel::setTexts(const QStringList& texts)
{
    beginResetModel();
    m_texts = texts;
    endResetModel();
    // The revision counts every change, a full reset or an append alike.
    ++m_revision;
    emit countChanged();
    // rebuilt comes only on a full replacement and never on append, so listeners can tell the two
    // apart.
    emit rebuilt();
}

void ChoiceListModel::append(const QString& text)
{
    beginInsertRows(QModelIndex(), count(), count());
    m_texts.append(text);
    endInsertRows();
    ++m_revision;
    emit countChanged();
}

int ChoiceListModel::find(const QString& text) const
{
    // Gives -1 when the text is absent, and the first match when it appears more than once.
    return static_cast<int>(m_texts.indexOf(text));
}

QString ChoiceListModel::textAt(int index) const
{
    // Out-of-range indexes, -1 from find included, give an empty string.
    return index >= 0 && index < count() ? m_texts.at(index) : QString();
}
