/*
 * Parses the edges once into a strictly rising list and answers a bin through its letter's index.
 * Letter A is index 0, bounded by edges i and i+1. The letter at the last edge is open-ended. With
 * "0|50|100", C is 100 onward and D is no band.
 */
#include "DistanceBands.h"

DistanceBands::DistanceBands(QHash<QString, QString> letters, const QString& edges)
    : m_letters(std::move(letters))
{
    for (const QString& edge : edges.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double metres = edge.trimmed().toDouble(&ok);
        // One unreadable or non-rising edge empties the list, so every bin gives no band.
        if (!ok || (!m_edges.isEmpty() && metres <= m_edges.last())) {
            m_edges.clear(); // edges that do not rise give no bands at all
            return;
        }
        m_edges << metres;
    }
}

std::optional<DistanceBands::Band> DistanceBands::of(const QString& bin) const
{
    const QString letter = m_letters.value(bin);
    if (letter.size() != 1 || letter.at(0) < QLatin1Char('A') || letter.at(0) > QLatin1Char('Z')) {
        return std::nullopt;
    }
    const qsizetype index = letter.at(0).unicode() - 'A';
    if (index + 1 < m_edges.size()) {
        return Band{m_edges.at(index), m_edges.at(index + 1)};
    }
    if (index + 1 == m_edges.size()) {
        return Band{m_edges.at(index), std::nullopt};
    }
    return std::nullopt;
}
