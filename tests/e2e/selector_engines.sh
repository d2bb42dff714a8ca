#!/bin/bash
# Selectors beyond CSS through `larkspur eval`: XPath 1.0 expressions (xpath=..., or one that
# starts with / or (), evaluated by Chromium's document.evaluate and by the embedded engine's own
# evaluator, and text=... (elements by their text), over one page with a table. Each case gives
# how many elements match, the error code (0 when none) and the start of the first match's
# markup; both engines must answer the same.
SITE_ROOT="$(dirname "$0")/pages"
source "$(dirname "$0")/example_site.bash" "$1" "$2"

# selector <TAB> count, error, first match
CASES=$(cat <<'TABLE'
//td	120 <td>Ada</td>
/html/body/table/tbody/tr	40 <tr class="row first"><td>Ada</td><td>London</td><
//TR	50 <tr><th>Name</th><th>City</th><th>Age</th></tr>
//tr[1]/td[1]	10 <td>Ada</td>
//tr[last()]/td[1]	10 <td>Barbara</td>
(//td)[last()]	10 <td>91</td>
//td[. = 'Ada']/following-sibling::td	20 <td>London</td>
//td[. = '72']/preceding-sibling::td[1]	10 <td>Rotterdam</td>
//td[. = 'London']/parent::tr/@class/..	10 <tr class="row first"><td>Ada</td><td>London</td><
//td[text() = 'Grace']/ancestor::table	10 <table id="people">   <thead><tr><th>Name</th><th>
//td[. = 'Grace']/ancestor-or-self::*[2]	10 <tr class="row"><td>Grace</td><td>New York</td><td
//tbody/tr[position() > 2]	20 <tr class="row"><td>Edsger</td><td>Rotterdam</td><
//tr[td[3] > 80]	20 <tr class="row"><td>Grace</td><td>New York</td><td
//tr[td[3] >= 72 and td[3] < 90]/td[1]	20 <td>Grace</td>
//tr[td = 'Rotterdam']/td[1]	10 <td>Edsger</td>
//tr[not(@class)]	10 <tr><th>Name</th><th>City</th><th>Age</th></tr>
//tr[contains(@class, 'last')]/td[1]	10 <td>Barbara</td>
//tr[starts-with(@class, 'row ')]	20 <tr class="row first"><td>Ada</td><td>London</td><
//td[string-length(.) = 5]	10 <td>Grace</td>
//td[normalize-space(.) = 'New York']	20 <td>New York</td>
//td[translate(., 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') = 'ADA']	10 <td>Ada</td>
//td[substring(., 2, 3) = 'dsg']	10 <td>Edsger</td>
//td[substring-before(., 'York') = 'New ']	10 <td>New York</td>
//td[substring-after(., ' ') = 'York']	10 <td>New York</td>
//tr[count(td) = 3][sum(td[3]) > 90]	10 <tr class="row last"><td>Barbara</td><td>New  York
//td[number(.) mod 2 = 0]	20 <td>36</td>
//td[floor(number(.) div 10) = 8]	10 <td>85</td>
//td[round(number(.) div 10) = 9]	20 <td>85</td>
//td[ceiling(number(.) div 10) = 4]	10 <td>36</td>
//h1/span | //h1	20 <h1 id="top">People  <span>and places</span></h1>
xpath=id('top')/span	10 <span>and places</span>
//*[@id = 'people']//th[2]	10 <th>City</th>
//a[@title = 'next']	10 <a href="second.html" title="next">Second page</a>
//a[@TITLE = 'next']	10 <a href="second.html" title="next">Second page</a>
//p/node()	10 <a href="second.html" title="next">Second page</a>
//p/text()/..	10 <p>Call <a href="second.html" title="next">Second 
//comment()/following::*[1]	10 <svg width="10" height="10"><rect width="5" height
//h1/following::td[1]	10 <td>Ada</td>
//td[. = 'Ada']/preceding::th	30 <th>Name</th>
//template	10 <template><p>Kept aside</p>Ada</template>
//template//p	00 
//td[. = 'Ada']	10 <td>Ada</td>
//input[@type = 'submit'] | //button	20 <input type="submit" value="Send it">
//tr[td[1] = 'Ada' or td[1] = 'Barbara']	20 <tr class="row first"><td>Ada</td><td>London</td><
//tr[boolean(td[4])]	00 
//*[name() = 'rect']	10 <rect width="5" height="5"></rect>
//td[lang('en')]	00 
//td[position() = last()]	40 <td>36</td>
//tr[2]/following-sibling::tr[last()]/td[1]	10 <td>Barbara</td>
//tbody/descendant::td[7]	10 <td>Edsger</td>
//tr/td[1][. != 'Ada']	30 <td>Grace</td>
/descendant::tr[3]	10 <tr class="row"><td>Grace</td><td>New York</td><td
//td[concat(., '!') = 'Ada!']	10 <td>Ada</td>
//th[true()]	30 <th>Name</th>
//th[false()]	00 
//tr[@class = 'row'][2]	10 <tr class="row"><td>Edsger</td><td>Rotterdam</td><
count(//td)	?12 ?
//tr[	?12 ?
//td/@	?12 ?
//foo:bar	?12 ?
//td[$x]	00 
//td[nosuch()]	?12 ?
text=york	20 <td>New York</td>
text=NEW YORK	20 <td>New York</td>
text="New York"	20 <td>New York</td>
text="New  York"	20 <td>New York</td>
text=People and	10 <h1 id="top">People  <span>and places</span></h1>
text="People"	10 <h1 id="top">People  <span>and places</span></h1>
text=Send	10 <input type="submit" value="Send it">
text=Cancel	10 <button>Cancel</button>
text=Kept aside	00 
text=hidden	00 
text=Second page now	10 <p>Call <a href="second.html" title="next">Second 
text=call second	10 <p>Call <a href="second.html" title="next">Second 
//td[string(number(.) div 4) = '21.25']	10 <td>85</td>
//td[string(1 div 0) = 'Infinity' and string(-1 div 0) = '-Infinity']	120 <td>Ada</td>
//td[string(number('x')) = 'NaN']	120 <td>Ada</td>
//td[string(0.1 + 0.2) = '0.3']	120 <td>Ada</td>
//td[string(1000000 * 1000000 * 1000000 * 1000) = '1.00000e+21']	120 <td>Ada</td>
//td[string(0.000001) = '0.000001']	120 <td>Ada</td>
//td[string(-0) = '0' and string(2.50) = '2.5']	120 <td>Ada</td>
//td[round(-0.5) = 0 and round(2.5) = 3 and round(-2.5) = -2]	120 <td>Ada</td>
//td[number(' 12 ') = 12 and string(number('+1')) = 'NaN']	120 <td>Ada</td>
//td[. = 36 or . = '85']	20 <td>36</td>
//tr[td > 90]	10 <tr class="row last"><td>Barbara</td><td>New  York
//tr[td < 40]/td[1]	10 <td>Ada</td>
//td[true() = 'x']	120 <td>Ada</td>
//td[1 = '1.0']	120 <td>Ada</td>
//td[string(1234567) = '1.23457e+6' and string(123456) = '123456' and string(1 div 3) = '0.333333']	120 <td>Ada</td>
//td[string(0.0000001) = '1.00000e-7' and string(-1234567.5) = '-1.23457e+6']	120 <td>Ada</td>
TABLE
)
calculation='Lksp_Navigate ( "@SITE/people.html" )'
expected=
while IFS=$'\t' read -r selector answer; do
  quoted=${selector//\"/\\\"}
  calculation+=" & ¶ & Lksp_Count ( \"$quoted\" ) & Get ( LastError ) & \" \" &
    Left ( Substitute ( Lksp_GetBySelector ( \"$quoted\" ; 0 ; 0 ) ; ¶ ; \" \" ) ; 50 )"
  expected+=$'\n'"$answer"
done <<<"$CASES"
# The errors of the cases above make the calculation's status 1.
expect_eval "$calculation" "$expected" 1
