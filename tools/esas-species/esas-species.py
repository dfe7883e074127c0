#!/usr/bin/env python3
"""Builds the ESAS species lookup of Pelagrin's survey codes.

Joins the four-letter survey species codes (nwasc_species_codes.csv: code, genus,
species) with the ESAS species list (species.tsv: esas_code, scientific_name,
aphia_id) by scientific name, and writes {"CODE": "esas code", ...} as JSON. A code
whose genus differs but whose species epithet matches one ESAS species is joined only
when the two genera are a reviewed renaming below (each such join is listed on stderr);
other epithet matches are listed as refused. Codes without a match are left out (the
export lists them as unmapped).

    tools/esas-species/esas-species.py SPECIES_CSV SPECIES_TSV > esas-species.json
"""
import csv
import json
import sys

# Genera renamed between the two lists, reviewed by hand: (survey list, ESAS list).
RENAMED_GENERA = {
    ("Sterna", "Onychoprion"),
    ("Sterna", "Hydroprogne"),
    ("Sterna", "Gelochelidon"),
    ("Larus", "Hydrocoloeus"),
    ("Mareca", "Anas"),
    ("Lagenorhynchus", "Leucopleurus"),
}


def main(codes_path, esas_path):
    esas = {}
    by_epithet = {}
    with open(esas_path, encoding="utf-8") as tsv:
        for row in csv.DictReader(tsv, delimiter="\t"):
            name = row["scientific_name"].strip()
            if "/" in name or name.endswith(" sp.") or len(name.split()) != 2:
                continue
            esas[name] = row["esas_code"].strip()
            by_epithet.setdefault(name.split()[1], []).append((name, row["esas_code"].strip()))
    lookup = {}
    reviewed = []
    with open(codes_path, encoding="utf-8") as codes:
        for row in csv.DictReader(codes):
            if row["category"] not in ("Marine Birds", "Marine Mammals", "Sea Turtles"):
                continue
            genus, epithet = row["genus"].strip(), row["species"].strip()
            if epithet in ("", "--"):
                continue
            name = f"{genus} {epithet}"
            if name in esas:
                lookup[row["code"]] = esas[name]
            elif len(by_epithet.get(epithet, [])) == 1:
                other, code = by_epithet[epithet][0]
                if (genus, other.split()[0]) in RENAMED_GENERA:
                    lookup[row["code"]] = code
                    reviewed.append(f"{row['code']}: {name} joined with {other} ({code})")
                else:
                    reviewed.append(f"{row['code']}: {name} not joined with {other}")
    for line in reviewed:
        print("review:", line, file=sys.stderr)
    json.dump(dict(sorted(lookup.items())), sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: esas-species.py SPECIES_CSV SPECIES_TSV")
    main(sys.argv[1], sys.argv[2])
