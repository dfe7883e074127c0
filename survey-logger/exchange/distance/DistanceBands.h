#pragma once

#include <optional>
#include <QHash>
#include <QList>
#include <QString>

// The distance bands of banded counts, as the ESAS export codes them: a keyed bin ("1",
// "OFF-TX", ...) stands for a band letter (A, B, ...), and the band edges in metres
// ("0|50|100|200|300") give the limits of the letters in order: A from the first edge to
// the second, B from the second to the third, and so on; the letter after the last edge
// is the open band beyond it.
class DistanceBands
{
public:
    struct Band
    {
        double begin = 0;
        std::optional<double> end; // none: the open band beyond the last edge
    };

    DistanceBands() = default;
    // letters: keyed bin -> band letter; edges: the band edges in metres joined by "|".
    DistanceBands(QHash<QString, QString> letters, const QString& edges);

    // The band of a keyed bin; none when the bin stands for no letter of the edges.
    std::optional<Band> of(const QString& bin) const;

private:
    QHash<QString, QString> m_letters;
    QList<double> m_edges;
};
