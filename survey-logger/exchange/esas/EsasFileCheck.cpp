/*
 * Checks an ESAS submission file line by line against table schemas loaded from built-in YAML
 * resources. The constructor maps each record type to its schema and each referenced resource name
 * to a record type. A Reading then takes lines in order, checks each row's values and key
 * uniqueness at once, and keeps only the keys seen and the values that name other records. Its
 * finish resolves every such mention against the keys of the whole file, so a reference may point
 * forward, and returns the problems sorted by line.
 */
#include "EsasFileCheck.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// The tables as the schemas' references name them, with their schema files.
const std::pair<const char*, const char*> tables[] = {{"fileInformation", "fileInformation"},
                                                      {"campaigns", "campaign"},
                                                      {"samples", "sample"},
                                                      {"positions", "position"},
                                                      {"observations", "observation"}};

// Key of the seen-value table for one field of one record type: the record type and field joined
// by a dot, so the same field name in two record types is counted apart.
QString uniqueKey(const QString& recordType, const QString& field)
{
    return recordType + "." + field;
}

} // namespace

EsasFileCheck::EsasFileCheck()
{
    // Registers the schemas' resource file, which must happen before the ":/esas/" paths can be
    // opened when the resources are linked from a library.
    Q_INIT_RESOURCE(pelagrin_esas_schemas);
    for (const auto& [resource, file] : tables) {
        QFile yaml(QStringLiteral(":/esas/%1.yml").arg(QLatin1String(file)));
        QString error;
        const std::optional<EsasTableSchema> schema =
            yaml.open(QIODevice::ReadOnly) ? EsasTableSchema::fromYaml(yaml.readAll(), &error)
                                           : std::nullopt;
        // A schema that fails is skipped so the others still load. Only the last failure's text is
        // kept, and while it is set every check reports just that one problem.
        if (!schema) {
            // When the file could not be opened, fromYaml was never called and error stays empty,
            // so the file's own error text is used.
            m_schemaError =
                QStringLiteral("the built-in schema %1 cannot be read: %2")
                    .arg(QLatin1String(file), error.isEmpty() ? yaml.errorString() : error);
            continue;
        }
        m_byRecordType.insert(schema->recordType(), *schema);
        // The schemas' foreign keys name resources, not record types, so references are turned
        // into record types through this map.
        m_recordTypeByResource.insert(QLatin1String(resource), schema->recordType());
    }
}

const EsasTableSchema* EsasFileCheck::schemaOf(const QString& recordType) const
{
    const auto found = m_byRecordType.constFind(recordType);
    return found == m_byRecordType.constEnd() ? nullptr : &found.value();
}

QList<EsasFileCheck::Problem> EsasFileCheck::check(const QByteArray& file) const
{
    Reading reading(*this);
    // Line by line (a last line break ends the last line).
    const qsizetype end = file.endsWith('\n') ? file.size() - 1 : file.size();
    // Example: "A\nB\n" has size 4 and end 3, so "A" and "B" are read and from becomes 4, which
    // ends the loop. "A\nB" reads the same two lines, because a missing break is taken as the end.
    // An empty file adds no line, while a lone "\n" adds one empty line.
    for (qsizetype from = 0; !file.isEmpty() && from <= end;) {
        qsizetype next = file.indexOf('\n', from);
        next = next < 0 || next > end ? end : next;
        reading.add(QByteArrayView(file).sliced(from, next - from));
        from = next + 1;
    }
    return reading.finish();
}

void EsasFileCheck::Reading::add(QByteArrayView bytes)
{
    // Every line is counted, including those skipped after a decoding failure, so problem line
    // numbers match the file.
    ++m_line;
    QString line = m_utf8.decode(bytes);
    // The decoder is kept across lines. Once any line is not valid UTF-8, all later lines are
    // skipped and finish reports only that.
    if (m_utf8.hasError()) {
        m_notUtf8 = true;
    }
    if (m_notUtf8 || !m_check.m_schemaError.isEmpty()) {
        return;
    }
    // Drops the carriage return of a CRLF break before splitting, so it does not stick to the last
    // value.
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    QStringList values;
    // Values are split on tabs and trimmed. Split always yields at least one value, so
    // values.first() exists even for an empty line, which then counts as an unknown record type.
    for (const QStringView value : QStringView(line).split('\t')) {
        values << value.trimmed().toString();
    }
    const EsasTableSchema* schema = m_check.schemaOf(values.first());
    if (schema == nullptr) {
        m_problems.append(
            {m_line, QStringLiteral("unknown record type \"%1\"").arg(values.first())});
        return;
    }
    // The counter moves only on FI rows. The first is accepted and each later one is a problem,
    // but every FI row is still checked.
    if (schema->recordType() == "FI" && ++m_fileRecords > 1) {
        m_problems.append({m_line, QStringLiteral("a second FI record: a file has one")});
    }
    m_check.checkRow(m_line, values, *schema, m_seen, m_problems);
    m_check.collectMentions(m_line, values, *schema, m_mentions);
}

QList<EsasFileCheck::Problem> EsasFileCheck::Reading::finish()
{
    if (!m_check.m_schemaError.isEmpty()) {
        return {{0, m_check.m_schemaError}};
    }
    if (m_notUtf8) {
        return {{0, QStringLiteral("the file is not UTF-8 text")}};
    }
    if (m_fileRecords == 0) {
        m_problems.append({0, QStringLiteral("no FI record")});
    }
    m_check.checkReferences(m_mentions, m_seen, m_problems);
    std::stable_sort(m_problems.begin(), m_problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return m_problems;
}

void EsasFileCheck::checkRow(int line, const QStringList& values, const EsasTableSchema& schema,
                             QHash<QString, QHash<QString, int>>& seen,
                             QList<Problem>& problems) const
{
    const QList<EsasTableSchema::Field>& fields = schema.fields();
    // Columns past the schema's fields are allowed when empty, as with trailing tabs. The first
    // non-empty one gives a single problem for the row.
    for (qsizetype extra = fields.size(); extra < values.size(); ++extra) {
        if (!values.at(extra).isEmpty()) {
            problems.append({line, QStringLiteral("more columns than an %1 record has (%2)")
                                       .arg(schema.recordType())
                                       .arg(fields.size())});
            break;
        }
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const EsasTableSchema::Field& field = fields.at(i);
        const QString value = values.value(i);
        // The species code list is of ESAS codes; a WoRMS AphiaID is a whole number.
        if (field.name == QLatin1String("SpeciesCode") && i > 0 &&
            fields.at(i - 1).name == QLatin1String("SpeciesCodeType") &&
            values.value(i - 1) == QLatin1String("ERID")) {
            bool whole = false;
            value.toLongLong(&whole);
            if (!whole) {
                problems.append(
                    {line, QStringLiteral("SpeciesCode \"%1\": not an AphiaID").arg(value)});
            }
            continue;
        }
        // A value with a problem is not recorded as a key, so an invalid id neither counts as used
        // nor answers a reference.
        if (const QString problem = schema.problemOf(field, value); !problem.isEmpty()) {
            problems.append({line, problem});
            continue;
        }
        // Only unique fields and the primary key are remembered. Missing values are never
        // recorded, so several rows may leave a unique field empty.
        const bool key = field.unique || field.name == schema.primaryKey();
        if (!key || schema.isMissing(value)) {
            continue;
        }
        QHash<QString, int>& values = seen[uniqueKey(schema.recordType(), field.name)];
        // A duplicate names the line that first used the value, and that first line stays recorded
        // for later duplicates.
        if (values.contains(value)) {
            problems.append({line, QStringLiteral("%1 \"%2\" already used on line %3")
                                       .arg(field.name, value)
                                       .arg(values.value(value))});
        } else {
            values.insert(value, line);
        }
    }
}

void EsasFileCheck::collectMentions(int line, const QStringList& values,
                                    const EsasTableSchema& schema, QList<Mention>& mentions) const
{
    for (const EsasTableSchema::Reference& reference : schema.references()) {
        // The referencing column is found by name. When no field has that name, column is one past
        // the last field and values.value gives an empty string, which counts as missing, so no
        // mention is kept.
        const qsizetype column = std::find_if(schema.fields().begin(), schema.fields().end(),
                                              [&](const EsasTableSchema::Field& f) {
                                                  return f.name == reference.field;
                                              }) -
                                 schema.fields().begin();
        const QString value = values.value(column);
        if (!schema.isMissing(value) && m_recordTypeByResource.contains(reference.table)) {
            // The mention holds a pointer into a schema stored in m_byRecordType, valid while this
            // check object lives unchanged.
            mentions.append({line, &reference, value});
        }
    }
}

void EsasFileCheck::checkReferences(const QList<Mention>& mentions,
                                    const QHash<QString, QHash<QString, int>>& seen,
                                    QList<Problem>& problems) const
{
    for (const Mention& mention : mentions) {
        const QString target = m_recordTypeByResource.value(mention.reference->table);
        // A reference resolves only against values recorded in seen: the unique or primary-key
        // fields of the target record type that passed their own checks.
        if (!seen.value(uniqueKey(target, mention.reference->referencedField))
                 .contains(mention.value)) {
            problems.append(
                {mention.line, QStringLiteral("%1 \"%2\" names no %3 record of the file")
                                   .arg(mention.reference->field, mention.value, target)});
        }
    }
}
