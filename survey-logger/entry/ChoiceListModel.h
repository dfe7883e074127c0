#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The entries of a drop-down field: each has `text` (shown and stored) and
// `enabled`. One model is shared by the same field of every form.
class ChoiceListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Grows with every change of the entries; views bind to it to look entries up again.
    Q_PROPERTY(int revision READ revision NOTIFY countChanged)

public:
    enum Role
    {
        TextRole = Qt::UserRole + 1,
        EnabledRole
    };

    explicit ChoiceListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_texts.size()); }
    int revision() const { return m_revision; }
    QStringList texts() const { return m_texts; }

    // Replaces every entry.
    void setTexts(const QStringList& texts);
    // Appends one entry.
    void append(const QString& text);

    // Index of the entry whose text is exactly `text`, or -1.
    Q_INVOKABLE int find(const QString& text) const;
    Q_INVOKABLE QString textAt(int index) const;

signals:
    void countChanged();
    // The entries were replaced as a whole.
    void rebuilt();

private:
    QStringList m_texts;
    int m_revision = 0;
};
