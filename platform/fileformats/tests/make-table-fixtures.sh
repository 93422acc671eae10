#!/usr/bin/env bash
# Makes the test tables with their usual producers:
#   make-table-fixtures.sh <folder> <paradox-fixture-writer>
# python3-dbf writes the dBASE III, FoxPro and Visual FoxPro tables,
# LibreOffice a table in UTF-8 without a code page mark, the Paradox library
# (through the writer) the Paradox tables, and write-xbase-tables.py the
# dBASE-family tables none of them writes.
set -euo pipefail
out="$1"
paradox_writer="$2"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"

/usr/bin/python3 - <<'PY'
import datetime, dbf
from decimal import Decimal

def write(name, fields, rows, deleted=(), **kind):
    table = dbf.Table(name, fields, **kind)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    for index in deleted:
        dbf.delete(table[index])
    table.close()

write('people.dbf', 'NAME C(20); BORN D; OK L; PRICE N(8,2); NOTES M',
      [('Anna', datetime.date(2001, 2, 3), True, 12.5, 'memo of Anna\nsecond line'),
       ('Gone', datetime.date(1999, 1, 1), False, 1.0, 'deleted memo'),
       ('B\u00e9la', None, False, 3.25, 'caf\u00e9 memo')],
      deleted=[1], dbf_type='db3', codepage='cp1252')

# The rows of family.db, written by the Paradox library.
long_memo = ''.join('line %d of a long memo\r\n' % i for i in range(1, 151))
write('family.dbf', 'NAME C(20); COUNT N(6,0); PRICE N(10,3); BORN D; OK L; NOTES M',
      [('Anna', 7, 2.5, datetime.date(2001, 2, 3), True, 'memo of Anna\nsecond line'),
       ('Gone', 1, 1.0, datetime.date(1999, 1, 1), False, ''),
       ('B\u00e9la', -3, 1000.25, None, False, 'caf\u00e9 memo'),
       (None, None, None, None, None, ''),
       ('Long', 12, 0.125, datetime.date(1970, 1, 1), True, long_memo)],
      deleted=[1], dbf_type='db3', codepage='cp1252')

write('foxpro.dbf', 'NAME C(20); NOTES M; PIC P',
      [('Anna', 'fox memo\nline two', b'\x89PNG'), ('B\u00e9la', '', b'')],
      dbf_type='fp', codepage='cp437')

write('vfp.dbf', 'NAME C(20) NULL; PRICE Y NULL; RATE B NULL; COUNT I NULL; WHEN T NULL; BORN D NULL; '
      'OK L NULL; AMOUNT N(8,2) NULL; NOTES M NULL',
      [('Anna', Decimal('12.3456'), 3.25, 42, datetime.datetime(2024, 2, 29, 13, 45, 30),
        datetime.date(2001, 2, 3), True, 12.5, 'memo of Anna\nsecond line'),
       (dbf.Null,) * 9,
       ('B\u00e9la', Decimal('-0.5'), -1e10, -7, datetime.datetime(1999, 12, 31, 23, 59, 59),
        None, False, -3.25, '')],
      dbf_type='vfp', codepage='cp1252')
PY

/usr/bin/python3 "$here/write-xbase-tables.py" .
"$paradox_writer" . 2>/dev/null

# LibreOffice Calc writes dBASE text in the character set it is told, and
# UTF-8 without a language driver byte.
printf 'NAME,CITY\nAnna,Z\xc3\xbcrich\nB\xc3\xa9la,Krak\xc3\xb3w\n' > libreoffice.csv
profile=$(mktemp -d)
soffice -env:UserInstallation=file://"$profile" --headless --infilter="CSV:44,34,76" \
  --convert-to 'dbf:dBase:76' libreoffice.csv >/dev/null 2>&1
rm -rf "$profile" libreoffice.csv
test -s libreoffice.dbf
