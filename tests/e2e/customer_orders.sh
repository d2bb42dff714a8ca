#!/bin/bash
# Imports ten customers into a data file, places an order for each on the site's order form
# with examples/customers.lks, keeps each confirmation number in the customer's record, and
# exports the table: the numbers the site gave for what each form sent.
source "$(dirname "$0")/example_site.bash" "$1" "$2"
cp "$SRC/examples/customers.csv" "$WORK/customers.csv"
export LARKSPUR_DATA=$WORK/orders.db
run_example customers.lks
expect_line customers.lks "Order form fields: 4"
expect_line customers.lks "Orders placed: 10"
expect_requests "POST /order" 10
expect_requests "GET /order" 11
expected=$(printf '%s\r\n' \
  'Name,City,Amount,Confirmation' \
  'Ann Arbor,Paris,12.5,131339' \
  'Bob Baker,New York,7,544604' \
  '"Chen, Li",Lyon,100,936947' \
  'Dana Díaz,Madrid,42,889760' \
  'Eli Evans,Boston,3.75,288876' \
  'Fay Fischer,Zürich,18,168281' \
  'Gus Grant,Leeds,250,856614' \
  'Hana Hori,Osaka,9,472631' \
  'Ivo Ilić,Zagreb,61,947457' \
  'Jo Jones,"Austin, TX",5,259303')
if [[ $(cat "$WORK/orders.csv") != "$expected" ]]; then
  echo "the exported table differs:" >&2
  diff <(printf '%s\n' "$expected") "$WORK/orders.csv" >&2 || true
  exit 1
fi
# The records are in the data file too, for the next script.
"$BIN/larkspur" data show Customers >"$WORK/show.txt"
grep -qxF "$(printf 'Jo Jones\tAustin, TX\t5\t259303')" "$WORK/show.txt"
