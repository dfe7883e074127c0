#pragma once

#include <optional>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// One table of the European Seabirds at Sea (ESAS) submission format as its published
// schema states it: the fields in their order with type, required, code list, pattern,
// length and range; the primary key and the references to other tables.
class EsasTableSchema
{
public:
    struct Field
    {
        QString name;
        QString type; // string, integer, number, boolean, date, time
        bool required = false;
        bool unique = false;
        QSet<QString> allowed; // empty: any value
        std::optional<QRegularExpression> pattern;
        QString patternText;
        int maxLength = -1;
        std::optional<double> minimum;
        std::optional<double> maximum;
    };
    struct Reference
    {
        QString field;
        QString table; // the referenced table's resource name ("positions", ...)
        QString referencedField;
    };

    // The schema of a YAML text; nothing, with a reason, when it is not one.
    static std::optional<EsasTableSchema> fromYaml(const QByteArray& yaml, QString* error);

    QString recordType() const { return m_recordType; }
    const QList<Field>& fields() const { return m_fields; }
    QString primaryKey() const { return m_primaryKey; }
    const QList<Reference>& references() const { return m_references; }
    bool isMissing(const QString& value) const { return m_missingValues.contains(value); }
    // What is wrong with a value of a field; empty when nothing is.
    QString problemOf(const Field& field, const QString& value) const;

private:
    QString m_recordType;
    QList<Field> m_fields;
    QString m_primaryKey;
    QList<Reference> m_references;
    QStringList m_missingValues{QString()};
};
