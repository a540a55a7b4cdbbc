#!/usr/bin/env bash
# Starts the local fake broker for a run without a configured broker: the
# web service, the quote server with a simulated day and the order-reply
# server, and writes $VANTORIA_HOME/ini (ports, hosts, branch.ini, uid.ini).
# Sourced by scripts/run.sh (which stops every pid in peer_pids at exit):
# makes the test certificates under $VANTORIA_HOME/peers, starts the web peer
# in the background on a free port of 127.0.0.1 and exports
#   VANTORIA_WEB_PEER_PORT  the web peer's port
#   VANTORIA_CA_BUNDLE      the CA the program must trust to reach it
# Nothing listens beyond 127.0.0.1.

_peers_src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/peers"
_peers_dir="${VANTORIA_HOME:?VANTORIA_HOME must be set}/peers"
mkdir -p "$_peers_dir"

# The demo's clock, for the peers and the terminal alike (both read TZ): the
# market's own, Taipei's, whatever zone the machine is set to, and in
# Taipei's night a clock twelve hours behind it, so that the demo's day is
# in session at any hour (demo_clock.py). The zone is chosen once for a
# demo day (state/demo_day names it and the day's date), so that a run
# started again just after 22:00 or 10:00 in Taipei goes on with its day.
# VANTORIA_DEMO_TZ names another.
_state="$_peers_dir/state"
mkdir -p "$_state"
_last_day="$(cat "$_state/demo_day" 2>/dev/null || true)"
TZ="${VANTORIA_DEMO_TZ:-$(python3 "$_peers_src/demo_clock.py" --day-file "$_state/demo_day")}"
export TZ
echo "start_peers: the demo's clock: $TZ, $(date '+%Y/%m/%d %H:%M:%S')" >&2

# What the broker keeps for the user lives in the demo's home: the layouts
# and watch lists saved (user.json) and the price alerts, for good; the
# day's orders and fills and the alerts' firings in a folder of the day
# (its date and clock), so that a run started again the same day finds the
# day's book and a new day starts a new one.
_day="$_state/day-$(date +%Y%m%d)-${TZ//\//_}"
# A new demo day on the date of the one before (the other clock's day) is
# another day for the terminal too: the notices of the one before are put
# aside, so that its notice list does not run back in time.
if [ -n "$_last_day" ] && [ "$_last_day" != "$TZ $(date +%Y%m%d)" ] &&
   [ "${_last_day#* }" = "$(date +%Y%m%d)" ] && [ -f "$VANTORIA_HOME/log/rt_msg.log" ]; then
  _aside="${_last_day// /-}"
  _aside="${_aside//\//_}"
  mv -f -- "$VANTORIA_HOME/log/rt_msg.log" "$VANTORIA_HOME/log/rt_msg-$_aside.log" || true
  mv -f -- "$VANTORIA_HOME/log/rt_msg.xml" "$VANTORIA_HOME/log/rt_msg-$_aside.xml" 2>/dev/null || true
  unset _aside
fi
unset _last_day
mkdir -p "$_day"
for _old in "$_state"/day-*; do
  [ "$_old" = "$_day" ] || rm -rf -- "$_old"
done
unset _old

python3 "$_peers_src/certs.py" "$_peers_dir/certs"

_web_out="$_peers_dir/web.out"
: > "$_web_out"
# The orders, cancels and changes the web peer accepts, one a line, which the
# reply peer answers with their order replies and fills; the reply peer's
# day book, from which the web peer answers the order and trade tables; the
# quote peer's best bids and asks, by which the reply peer fills an order
# only when the market takes it.
_accepted="$_day/accepted.jsonl"
_book="$_day/book.json"
_market="$_peers_dir/market.json"
touch "$_accepted"
rm -f "$_market"
# The demo account's price alert (2330 trading at 508 or above, every time
# it gets there: the demo's market takes it there every five minutes), shared by the web peer's alert page and the quote peer,
# which fires it on the live trades and logs each firing. The alerts the
# user sets replace it and stay.
_alert_rules="$_state/alert_rules.json"
_alert_log="$_day/alert_log.json"
[ -s "$_alert_rules" ] || printf '%s\n' '{"next_seqno": 2, "accounts": {"0000000000K9A01123456": [{"stkno": "2330", "code": "100H",
  "alert_price": "508", "alert_qty": "0", "alertType": "M", "expire_date": "", "specinfo": "", "seqno": "1",
  "smsNotify": "N", "emailNotify": "N"}]}}' > "$_alert_rules"
VANTORIA_PEER_ACCEPTED="$_accepted" VANTORIA_PEER_BOOK="$_book" VANTORIA_PEER_ALERT_RULES="$_alert_rules" \
  VANTORIA_PEER_ALERT_LOG="$_alert_log" VANTORIA_PEER_USER_STATE="$_state/user.json" \
  python3 "$_peers_src/web/server.py" --no-control \
  --pages "$_peers_src/web/demo_pages.json" \
  --cert "$_peers_dir/certs/server.pem" --key "$_peers_dir/certs/server.key" \
  < /dev/null > "$_web_out" 2> "$_peers_dir/web.log" &
peer_pids+=("$!")

# The server tells its port on its first line.
VANTORIA_WEB_PEER_PORT=""
for _ in $(seq 1 100); do
  if read -r _word _port < "$_web_out" 2>/dev/null && [ "${_word:-}" = PORT ]; then
    VANTORIA_WEB_PEER_PORT="$_port"
    break
  fi
  sleep 0.1
done
if [ -z "$VANTORIA_WEB_PEER_PORT" ]; then
  echo "start_peers: the web peer did not start; see $_peers_dir/web.log" >&2
  return 1 2>/dev/null || exit 1
fi
export VANTORIA_WEB_PEER_PORT
export VANTORIA_CA_BUNDLE="$_peers_dir/certs/ca.pem"
echo "start_peers: web peer on https://127.0.0.1:$VANTORIA_WEB_PEER_PORT" >&2

# The quote peer with a simulated market day and the order-reply peer. Their
# stdin stays open through a pipe held by this shell, so each ends with the
# run (end of stdin stops it) as well as by its pid.
_quote_out="$_peers_dir/quote.out"
_reply_out="$_peers_dir/reply.out"
: > "$_quote_out"
: > "$_reply_out"
# The demo's day (make_demo.py): the session market with its history from
# 09:00 to now (the end of its session, MAIN_ET below, at the latest), and
# the serial each instrument's live trades go on from.
_demo_day="$_peers_dir/demo.json"
_serials="$(python3 "$_peers_src/quote/make_demo.py" "$_demo_day" --session-end 23:45:00)"
exec {_quote_in}> >(python3 "$_peers_src/quote/quote_server.py" --scenario "$_demo_day" \
  > "$_quote_out" 2> "$_peers_dir/quote.log")
peer_pids+=("$!")
exec {_reply_in}> >(python3 "$_peers_src/reply/reply_server.py" > "$_reply_out" 2> "$_peers_dir/reply.log")
peer_pids+=("$!")

VANTORIA_QUOTE_PORTS=""
VANTORIA_REPLY_PORT=""
for _ in $(seq 1 100); do
  [ -z "$VANTORIA_QUOTE_PORTS" ] && read -r _word _qport _sport < "$_quote_out" 2>/dev/null \
    && [ "${_word:-}" = PORTS ] && VANTORIA_QUOTE_PORTS="$_qport $_sport"
  [ -z "$VANTORIA_REPLY_PORT" ] && read -r _word _rport < "$_reply_out" 2>/dev/null \
    && [ "${_word:-}" = PORT ] && VANTORIA_REPLY_PORT="$_rport"
  [ -n "$VANTORIA_QUOTE_PORTS" ] && [ -n "$VANTORIA_REPLY_PORT" ] && break
  sleep 0.1
done
if [ -z "$VANTORIA_QUOTE_PORTS" ] || [ -z "$VANTORIA_REPLY_PORT" ]; then
  echo "start_peers: the quote or reply peer did not start; see $_peers_dir" >&2
  return 1 2>/dev/null || exit 1
fi
read -r _qport _sport <<< "$VANTORIA_QUOTE_PORTS"
printf 'marketfile %s\n' "$_market" >&"$_quote_in"
printf 'alerts %s %s\n' "$_alert_rules" "$_alert_log" >&"$_quote_in"
python3 -c 'import json, sys; print("follow " + json.dumps({"path": sys.argv[1], "fill_after": 3, "market": sys.argv[2],
  "book": sys.argv[3], "day": sys.argv[4], "resume": True}))' "$_accepted" "$_market" "$_book" "$_peers_src/reply/demo_day.json" >&"$_reply_in"

# The demo's market: every second a trade of each watch-list stock, odd-lot
# series, warrant, the futures month, a few options and the foreign
# indexes, the prices walking a scripted cycle of ticks around the day's
# level, looped for as long as the run lasts (serials go on from the
# scenario's history), the book each stock's and warrant's trade left on a
# record of its own, the main indexes at
# the wall clock's time going on from their history, and a notice a minute
# (sent to the reply peer). Each trade
# joins the server's history too, so a login at any time gets the day so far.
# The loop ends with the run (its pid is in peer_pids, and it stops once the
# shell that started it is gone) or when the quote peer's stdin is; it holds
# none of the shell's output, so nothing waits on it.
printf 'recordlive on\n' >&"$_quote_in"
(
  # market id serial base-price-in-cents tick-in-cents reference-price
  stocks=()
  # The watch list's stocks, the odd lots, the warrants, the futures month
  # and the options near the money, their serials going on from the demo
  # day's history (the watch list's stocks walk there to their base price).
  serial_of() {
    local word
    for word in $_serials; do
      [ "${word%%=*}" = "$1" ] && { echo "${word#*=}"; return; }
    done
    echo 1
  }
  for live in "TSE 2330 50300 100 500.00" "TSE 2317 10050 50 100.00" "OTC 6488 60200 100 600.00" \
    "OTC 8069 8000 10 80.00" "TSE 2603 3010 5 30.00" "TSE_BITTY 2330.BT 50250 50 500.00" "TSE_BITTY 2317.BT 10040 10 100.00" "OTC_BITTY 6488.BT 60150 100 600.00" \
    "TSE 03123P 150 1 1.50" "TSE 03123C 215 1 2.10" "TSE 70123Y 95 1 0.95" "TSE 031234 345 2 3.40" \
    "TSE 03124C 122 1 1.20" "TFE TXFA7 1700500 500 17000" "NEAR TXFFF 0 0 17000" "NEAR EXFFF 0 0 230" \
    "NEAR FXFFF 0 0 270" "NEAR TJFA7 0 0 2500" "TFE TXO17000A7 15200 100 151" \
    "TFE TXO17000M7 15000 100 151" "TFE TXO17100A7 10600 100 105" "TFE TXO16900M7 10500 100 105" \
    "TFE DJII 3800000 100 38000" "TFE NASI 1650000 100 16500" "TFE SPXI 500000 10 5000" "TFE N22I 3900000 100 39000" \
    "TFE KOSI 260000 10 2600" "TFE HSII 1750000 100 17500" "TFE DAXI 1800000 100 18000" "TFE FTSI 800000 10 8000"; do
    read -r market id base tick ref <<< "$live"
    stocks+=("$market $id $(serial_of "$id") $base $tick $ref")
  done
  notice_every=60
  # The real-time stock selection's hits, one every few seconds in turn,
  # each under its condition's code (ini/rt_sel_stk.ini) and under 全部.
  hit_every=6
  hits=("C01 2330 創盤中新高" "C02 6488 爆量長紅" "C04 2317 量增價漲" "C03 8069 跌破開盤價" "C01 7305 創盤中新高"
    "C04 7303 量增價漲" "C02 2317 爆量長紅" "C03 7322 跌破開盤價")
  cycle=(0 1 2 3 2 1 0 -1 -2 -1)
  step=0
  while sleep 1 && kill -0 "$$" 2>/dev/null; do
    off=${cycle[$((step % ${#cycle[@]}))]}
    books=()
    for i in "${!stocks[@]}"; do
      read -r market id serial base tick ref <<< "${stocks[$i]}"
      cents=$((base + off * tick))
      # 2330 reaches the demo account's alert price for a second every
      # five minutes.
      [ "$i" -eq 0 ] && [ $((step % 300)) -eq 150 ] && cents=$((base + 5 * tick))
      if [ "$market" = NEAR ]; then
        # The spread charts' near-month futures trade at the price of the
        # demo day's own (make_demo.py), which their history follows too.
        printf 'demofutures %s %d %d %s %s\n' "$id" "$serial" $((1 + (step + i) % 5)) "$(date +%H:%M:%S)" \
          "$ref" >&"$_quote_in" || exit 0
      else
        printf 'trade %s %s %d %d.%02d %d %s %s\n' "$market" "$id" "$serial" $((cents / 100)) $((cents % 100)) \
          $((1 + (step + i) % 5)) "$(date +%H:%M:%S)" "$ref" >&"$_quote_in" || exit 0
      fi
      # The book the trade left, on a record of its own: the warrant board
      # shows a trade's price without the bids and asks that ride with it.
      case "$market" in
        TSE | OTC) books+=("$(printf 'quote %s %s %d %d.%02d %s' "$market" "$id" "$serial" $((cents / 100)) \
          $((cents % 100)) "$(date +%H:%M:%S)")") ;;
      esac
      stocks[i]="$market $id $((serial + 1)) $base $tick $ref"
    done
    # The books in a new order each second: outside the market's hours the
    # terminal shows one in ten of them, and a fixed order would show some
    # stocks' books never.
    printf '%s\n' "${books[@]}" | shuf >&"$_quote_in" || exit 0
    # The main indexes at the wall clock's time: the terminal's quote check
    # alarms when the index time stands still.
    printf 'demoindex %d %s\n' $((1000 + step)) "$(date +%H:%M:%S)" >&"$_quote_in" || exit 0
    if [ $((step % hit_every)) -eq 3 ]; then
      read -r code id text <<< "${hits[$((step / hit_every % ${#hits[@]}))]}"
      for c in "$code" 全部; do
        printf 'selection %s %s %s %s\n' "$c" "$id" "$(date +%H:%M:%S)" "$text" >&"$_quote_in" || exit 0
      done
    fi
    # A notice of the broker's now and then (the reply peer keeps none for
    # a terminal not connected: the next one comes a minute later).
    if [ $((step % notice_every)) -eq 5 ]; then
      printf 'notif %s示範公告：今日第 %d 則盤中公告，請留意委託價格\n' "$(date '+%Y/%m/%d%H:%M:%S')" \
        $((step / notice_every + 1)) >&"$_reply_in" || exit 0
    fi
    step=$((step + 1))
  done
) > /dev/null 2>&1 &
peer_pids+=("$!")

# The settings that point the program at the peers. DEMO_PEERS marks them as
# the demo's own, so the next run starts the peers again and rewrites them.
# RIGHT_POP lets the demo's user manage pages: the 畫面 menu, the page's
# right-click menu, and the question about saving the layout at the exit.
# The demo's market trades every day, its regular session lasting until
# midnight (N_ET; the fixed-price session C_ST to C_ET is its last second):
# orders are checked against the day's limits and open orders can be
# cancelled and changed whenever it runs. Its quotes run from 09:00 to 23:45
# (MAIN_ST, MAIN_ET: the quote page lists the trades of that span, and the
# trend charts' time axes span it; 23:45 is the last quarter hour of the
# day, and the day's history goes on to the live trades). Qry_frm names the forms of a page
# that take a stock typed on any form of it (the finder's pick): the warrant
# area among them, so that a stock typed on its board lists its warrants.
mkdir -p "$VANTORIA_HOME/ini"
cat > "$VANTORIA_HOME/ini/ip.ini" <<INI
DEMO_PEERS=1
RIGHT_POP=Y
WEB_IP=127.0.0.1:$VANTORIA_WEB_PEER_PORT
PDC_IP=127.0.0.1:$VANTORIA_WEB_PEER_PORT
INFO_IP=127.0.0.1
QUOTE_PORT=$_qport
REQUEST_PORT=$_sport
REPLY_IP=127.0.0.1
REPLY_PORT=$VANTORIA_REPLY_PORT
N_ET=23:59:59
C_ST=23:59:59
C_ET=23:59:59
MAIN_ST=09:00
MAIN_ET=23:45
UPLOAD_IP=127.0.0.1:$VANTORIA_WEB_PEER_PORT
REPORT_IP=127.0.0.1:$VANTORIA_WEB_PEER_PORT
UPLOAD_UID=demolg001
NOTE_SERVICE_TEL=(02)2345-6789 分機 100
NOTE_SERVICE_EMAIL=service@broker.example.com
NOTE_SERVICE_ADDR=台北市中正區示範路 1 號
NOTE_SERVICE_MAIN_TEL=(02)2345-0000
NOTE_SERVICE_INFO_SRC=示範資訊股份有限公司
NOTE_FIRM_CODE=9A00
Qry_frm=TSFastOdrRec,TSFastOdrTab,StockMap,StockQPT,BSTMap,MultiSk,SuperSk,StkWarrant
INI
# The peers' CA is trusted as an installation trusts its broker's: in the
# trusted settings (no settings file of ini/ may name a CA), here a folder of
# the peers', which no download can write, unless the caller names one.
export VANTORIA_TRUST_DIR="${VANTORIA_TRUST_DIR:-$_peers_dir/trust}"
mkdir -p "$VANTORIA_TRUST_DIR"
{
  grep -v '^HTTP_CA_FILE=' "$VANTORIA_TRUST_DIR/trust.ini" 2> /dev/null || true
  printf 'HTTP_CA_FILE=%s\r\n' "$_peers_dir/certs/ca.pem"
} > "$VANTORIA_TRUST_DIR/trust.ini.new"
mv "$VANTORIA_TRUST_DIR/trust.ini.new" "$VANTORIA_TRUST_DIR/trust.ini"
printf '9A01 示範分公司\r\n' > "$VANTORIA_HOME/ini/branch.ini"
# The login remembers the last quote port here, read after ip.ini: the
# peers' new port, or a second run would call the first run's.
printf 'QUOTE_PORT= %s \r\n' "$_qport" > "$VANTORIA_HOME/ini/info_port.ini"
printf '9A01=127.0.0.1:%s\r\n' "$VANTORIA_WEB_PEER_PORT" > "$VANTORIA_HOME/ini/web.ini"
# The default layouts a new user starts with: the watch list, the quick
# order box and the replies on the first page, the inventory on the second.
[ -f "$VANTORIA_HOME/ini/DefaultPanel.ini" ] || cp "$_peers_src/DefaultPanel.ini" "$VANTORIA_HOME/ini/DefaultPanel.ini"
# The index names of both markets and their rows, and the warrants of each
# underlying stock: the demo's own, written at every start.
cp "$_peers_src/main_tick.ini" "$VANTORIA_HOME/ini/main_tick.ini"
cp "$_peers_src/Indy_OS.dat" "$VANTORIA_HOME/ini/Indy_OS.dat"
# The names of the industry codes the stocks are filed under (類別, 分類股票,
# the finder).
cp "$_peers_src/Indy_Category.dat" "$VANTORIA_HOME/ini/Indy_Category.dat"
# The main indexes and the sectors the spread charts pair with their futures
# (TXF, EXF, FXF), and the products of the extended futures session (TJF).
cp "$_peers_src/TseOtc.ini" "$VANTORIA_HOME/ini/TseOtc.ini"
cp "$_peers_src/ext_future.ini" "$VANTORIA_HOME/ini/ext_future.ini"
# The foreign indexes of 外國指數, by area, with their sessions.
cp "$_peers_src/intl_index_conf.dat" "$VANTORIA_HOME/ini/intl_index_conf.dat"
# The rankings of 個股排行 (the quote peer ranks the day's stocks), the
# house's picks of 星河選股 and the conditions of 即時選股.
for _ini in wisdom.ini vantoria_stock.ini rt_sel_stk.ini; do
  cp "$_peers_src/$_ini" "$VANTORIA_HOME/ini/$_ini"
done
unset _ini
# The user's switches, for a new user: order confirmation, the trade sound
# and the real-time notices (which show the price alerts) on.
[ -f "$VANTORIA_HOME/ini/common.ini" ] || printf 'TRADE_SOUND=Y\r\nORDER_CONFIRM=Y\r\nRT_MSG=Y\r\n' > "$VANTORIA_HOME/ini/common.ini"
[ -f "$VANTORIA_HOME/ini/uid.ini" ] || (umask 077 && printf 'UUID=DEMO01\r\n' > "$VANTORIA_HOME/ini/uid.ini")
# The indexes' history (1000 and 4000) is sent in the units the terminal
# reads: a day's amount in hundredths of 億, a minute's in 億. A home that
# cached the amounts in 元 of earlier runs would go on mixing the two, since
# a load asks only for newer days: once, the chart's own reset lists name
# both indexes, and the terminal deletes their day and minute caches when it
# starts (and empties the lists).
_units_mark="$_state/index-units-1"
if [ ! -f "$_units_mark" ]; then
  for _list in KReset.ini KD5Reset.ini; do
    # A new home has no list yet: nothing kept, and nothing said of it (the
    # braces put the redirection of the list under the silenced stderr).
    _kept="$( { tr -d '\r\n' < "$VANTORIA_HOME/ini/$_list"; } 2>/dev/null || true)"
    printf '%s1000,4000' "${_kept:+$_kept,}" > "$VANTORIA_HOME/ini/$_list"
  done
  : > "$_units_mark"
fi
unset _units_mark _list _kept
# The login dialog's start page and every menu link, each a page of the web
# peer (its port changes with each run): 使用教學, E-mail 回報, 申購作業 (a
# path on WEB_IP), 綁定門號 and 變更門號. The file's other lines stay as they
# are.
_link_ini="$VANTORIA_HOME/ini/link.ini"
_site="https://127.0.0.1:$VANTORIA_WEB_PEER_PORT"
{
  printf 'start_page_url=%s/VozOzar/Home/StartPage.aspx\r\n' "$_site"
  printf 'MANUAL_URL=%s/VozOzar/Home/Manual.aspx\r\n' "$_site"
  printf 'custinfo_mt_url=%s/VozOzar/Home/EmailReport.aspx\r\n' "$_site"
  printf 'apply_stock_url=/VozOzar/Home/ApplyStock.aspx\r\n'
  printf 'vantoria_bind_phone_url=%s/VozOzar/Home/BindPhone.aspx\r\n' "$_site"
  printf 'vantoria_chg_phone_url=%s/VozOzar/Home/ChangePhone.aspx\r\n' "$_site"
  [ -f "$_link_ini" ] && grep -v -i -e '^start_page_url=' -e '^MANUAL_URL=' -e '^custinfo_mt_url=' \
    -e '^apply_stock_url=' -e '^vantoria_bind_phone_url=' -e '^vantoria_chg_phone_url=' "$_link_ini" || true
} > "$_link_ini.new"
mv "$_link_ini.new" "$_link_ini"
export VANTORIA_QUOTE_PORTS VANTORIA_REPLY_PORT
echo "start_peers: quote peer on 127.0.0.1:$_qport (history $_sport), reply peer on 127.0.0.1:$VANTORIA_REPLY_PORT" >&2
echo "start_peers: demo login: branch 9A01, id DEMO01, password demo1234" >&2
unset _state _day _link_ini _site _demo_day _serials _alert_rules _alert_log _peers_src _peers_dir _accepted _book _market _web_out _word _port _quote_out _reply_out _qport _sport _rport
