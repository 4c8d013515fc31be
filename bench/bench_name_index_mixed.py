#!/usr/bin/env python3
"""bench_name_index_mixed.py IN OUT [SEED]: a copy of the GEDCOM file IN in which one name in ten
mixes Latin with Greek or Cyrillic, as families of two countries write them: a second given name,
a surname or a whole given name of the other script beside a Latin one."""
import random
import sys

random.seed(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
greek_given = ["Άννα", "Μαρία", "Γεώργιος", "Ελένη", "Δημήτριος", "Σοφία", "Κωνσταντίνος", "Αικατερίνη"]
greek_surn = ["Παπαδόπουλος", "Οικονόμου", "Γεωργίου", "Αθανασίου", "Βλάχος"]
cyr_given = ["Анна", "Мария", "Иван", "Екатерина", "Дмитрий", "Ольга", "Александр", "Татьяна"]
cyr_surn = ["Шмидт", "Иванов", "Кузнецова", "Соколов", "Попова"]


def mixed(given, surname):
    greek = random.random() < 0.5
    other_given = greek_given if greek else cyr_given
    other_surn = greek_surn if greek else cyr_surn
    form = random.randrange(3)
    if form == 0:  # "Maria Άννα /Schmidt/"
        return f"{given} {random.choice(other_given)} /{surname}/"
    if form == 1:  # "Karl /Шмидт/"
        return f"{given} /{random.choice(other_surn)}/"
    return f"{random.choice(other_given)} /{surname}-{random.choice(other_surn)}/"


with open(sys.argv[1], encoding="utf-8", newline="") as src, \
        open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
    names = 0
    for line in src:
        if line.startswith("1 NAME ") and "/" in line:
            names += 1
            if names % 10 == 0:
                body = line[len("1 NAME "):].rstrip("\r\n")
                ending = line[len("1 NAME ") + len(body):]
                given, _, rest = body.partition("/")
                line = "1 NAME " + mixed(given.strip(), rest.split("/")[0]) + ending
        out.write(line)
