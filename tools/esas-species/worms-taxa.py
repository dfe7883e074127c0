#!/usr/bin/env python3
"""Builds the WoRMS taxa of the ESAS species list for the Darwin Core Archive export.

Reads the ESAS species list (species.tsv: esas_code, scientific_name, aphia_id,
aphia_scientific_name) and writes {"esas code": ["scientific name", AphiaID], ...} as
JSON: the name is the one WoRMS gives the AphiaID (the list's own name where WoRMS gives
none). Taxa without an AphiaID are left out; the export names the codes it cannot publish.

    tools/esas-species/worms-taxa.py SPECIES_TSV > taxa.json
"""
import csv
import json
import sys


def main(esas_path):
    taxa = {}
    with open(esas_path, encoding="utf-8") as tsv:
        for row in csv.DictReader(tsv, delimiter="\t"):
            aphia = row["aphia_id"].strip()
            if not aphia.isdigit():
                continue
            name = row["aphia_scientific_name"].strip() or row["scientific_name"].strip()
            taxa[row["esas_code"].strip()] = [name, int(aphia)]
    json.dump(taxa, sys.stdout, indent=1, sort_keys=True, ensure_ascii=False)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
