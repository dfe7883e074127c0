/*
 * Builds one table schema from its YAML text (fields with their constraints, primary key,
 * missing-value markers and foreign keys) and tests single values against a field. A value is
 * first tested for being missing, then for its type, and then at most one constraint problem is
 * reported.
 */
#include "EsasTableSchema.h"

#include <QDate>
#include <QTime>
#include <yaml-cpp/yaml.h>

namespace {

// An absent or non-scalar node reads as an empty string, so missing keys give empty text instead
// of throwing.
QString textOf(const YAML::Node& node)
{
    return node && node.IsScalar() ? QString::fromStdString(node.as<std::string>()) : QString();
}

EsasTableSchema::Field fieldOf(const YAML::Node& node)
{
    EsasTableSchema::Field field;
    field.name = textOf(node["name"]);
    field.type = textOf(node["type"]);
    const YAML::Node constraints = node["constraints"];
    // A field without constraints keeps its defaults: optional, not unique, any value, no length
    // or range limit.
    if (!constraints) {
        return field;
    }
    field.required = constraints["required"] && constraints["required"].as<bool>();
    field.unique = constraints["unique"] && constraints["unique"].as<bool>();
    if (const YAML::Node values = constraints["enum"]; values && values.IsSequence()) {
        for (const YAML::Node& value : values) {
            field.allowed.insert(textOf(value));
        }
    }
    if (const QString pattern = textOf(constraints["pattern"]); !pattern.isEmpty()) {
        // Anchored, so the whole value must match, not just a part of it.
        field.pattern = QRegularExpression(QRegularExpression::anchoredPattern(pattern));
        field.patternText = pattern;
    }
    if (constraints["maxLength"]) {
        field.maxLength = constraints["maxLength"].as<int>();
    }
    if (constraints["minimum"]) {
        field.minimum = constraints["minimum"].as<double>();
    }
    if (constraints["maximum"]) {
        field.maximum = constraints["maximum"].as<double>();
    }
    return field;
}

QString typeProblem(const QString& type, const QString& value)
{
    bool ok = true;
    if (type == "integer") {
        value.toLongLong(&ok);
    } else if (type == "number") {
        ok = std::isfinite(value.toDouble(&ok)) && ok;
    } else if (type == "boolean") {
        ok = value.compare("true", Qt::CaseInsensitive) == 0 ||
             value.compare("false", Qt::CaseInsensitive) == 0;
    } else if (type == "date") {
        // The length test demands exactly the ten characters of YYYY-MM-DD.
        ok = QDate::fromString(value, Qt::ISODate).isValid() && value.size() == 10;
    } else if (type == "time") {
        // Any other type, such as string, has no type test.
        ok = QTime::fromString(value, "HH:mm:ss").isValid();
    }
    return ok ? QString() : QStringLiteral("not a valid %1").arg(type);
}

} // namespace

std::optional<EsasTableSchema> EsasTableSchema::fromYaml(const QByteArray& yaml, QString* error)
{
    // Malformed YAML and failed conversions, such as a maxLength that is not an int, throw YAML
    // exceptions that become the error text; error must not be null.
    try {
        const YAML::Node root = YAML::Load(yaml.toStdString());
        EsasTableSchema schema;
        for (const YAML::Node& node : root["fields"]) {
            schema.m_fields.append(fieldOf(node));
        }
        // The first field must be RecordType with a pattern, because that pattern's text is taken
        // as the record type code the checker matches rows on.
        if (schema.m_fields.isEmpty() || schema.m_fields.first().name != "RecordType" ||
            !schema.m_fields.first().pattern) {
            *error = QStringLiteral("the schema has no RecordType field with its pattern");
            return std::nullopt;
        }
        schema.m_recordType = schema.m_fields.first().patternText;
        schema.m_primaryKey = textOf(root["primaryKey"]);
        // Listed markers are added to the empty string the list already holds, so an empty value
        // always counts as missing.
        for (const YAML::Node& value : root["missingValues"]) {
            schema.m_missingValues << textOf(value);
        }
        for (const YAML::Node& key : root["foreignKeys"]) {
            schema.m_references.append({textOf(key["fields"]), textOf(key["reference"]["resource"]),
                                        textOf(key["reference"]["fields"])});
        }
        return schema;
    } catch (const YAML::Exception& exception) {
        *error = QString::fromStdString(exception.what());
        return std::nullopt;
    }
}

QString EsasTableSchema::problemOf(const Field& field, const QString& value) const
{
    // A missing value is only tested for being required and is never type-checked.
    if (isMissing(value)) {
        return field.required ? QStringLiteral("%1 is required").arg(field.name) : QString();
    }
    QString problem = typeProblem(field.type, value);
    // Constraints are tried in order (code list, pattern, length, range), and only the first
    // failure is reported. For example, an integer field with maximum 100 and value "150" gives
    // the field's name, "\"150\": out of range".
    if (problem.isEmpty() && !field.allowed.isEmpty() && !field.allowed.contains(value)) {
        problem = QStringLiteral("not one of its codes");
    } else if (problem.isEmpty() && field.pattern && !field.pattern->match(value).hasMatch()) {
        problem = QStringLiteral("does not match %1").arg(field.patternText);
    } else if (problem.isEmpty() && field.maxLength >= 0 && value.size() > field.maxLength) {
        problem = QStringLiteral("longer than %1 characters").arg(field.maxLength);
    } else if (problem.isEmpty() && ((field.minimum && value.toDouble() < *field.minimum) ||
                                     (field.maximum && value.toDouble() > *field.maximum))) {
        problem = QStringLiteral("out of range");
    }
    return problem.isEmpty() ? QString()
                             : QStringLiteral("%1 \"%2\": %3").arg(field.name, value, problem);
}
