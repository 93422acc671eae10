#!/usr/bin/env bash
# Large files of other programs' making, for the benchmarks:
#   make-large-fixtures.sh dbase PATH RECORDS        a dBASE III table (python3-dbf)
#   make-large-fixtures.sh photo PATH WIDTH HEIGHT   a JPEG of noise over a gradient (ImageMagick)
set -euo pipefail
case "${1:-}" in
  dbase)
    /usr/bin/python3 - "$2" "$3" <<'PY'
import datetime, sys, dbf
path, records = sys.argv[1], int(sys.argv[2])
table = dbf.Table(path, 'NAME C(24); CITY C(16); BORN D; MEMBER L; AMOUNT N(10,2)', dbf_type='db3',
                  codepage='cp1252')
table.open(dbf.READ_WRITE)
for i in range(records):
    table.append(('customer %d' % i, 'city %d' % (i % 977), datetime.date(1950 + i % 60, 1 + i % 12, 1 + i % 28),
                  i % 3 == 0, (i * 37 % 100000) / 100.0))
table.close()
PY
    ;;
  photo)
    # Noise makes the file as large as a photograph's; a flat picture would
    # compress to almost nothing.
    convert -size "$3x$4" gradient:navy-orange -seed 7 -attenuate 0.4 +noise Gaussian -quality 90 "$2"
    ;;
  *)
    echo "usage: $0 dbase PATH RECORDS | photo PATH WIDTH HEIGHT" >&2
    exit 2
    ;;
esac
