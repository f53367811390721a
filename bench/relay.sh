#!/usr/bin/env bash
# The send run against a real relay: a private Postfix on 127.0.0.1 (its
# own configuration, queue and log in a temporary folder; smtpd queues every
# message, and the queue manager hands each to the discard transport, as a
# site's outbound relay hands mail on). sendrun_bench runs "Send Emails"
# through the main window over the recipients (first a tenth of them, then
# all), then smtp-source sends as many 1 KB messages on one session into the
# same relay. After each: messages/s, the relay's queue, and how long the
# relay took to empty it.
# Usage: bench/relay.sh RELEASE-BENCH-FOLDER [recipients, default 100000]
#   (bench/run relay [recipients] builds the release build and calls it)
set -euo pipefail
bench=$1
count=${2:-100000}
dir=$(mktemp -d /tmp/skyvane-relay.XXXXXX)
chmod 755 "$dir" # the relay's own users (postfix) work in it
etc=$dir/etc
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

mkdir -p "$etc" "$dir/queue"
cat > "$etc/master.cf" <<CF
127.0.0.1:$port inet n - n - - smtpd
pickup    unix n - n 60 1 pickup
cleanup   unix n - n -  0 cleanup
qmgr      unix n - n 300 1 qmgr
rewrite   unix - - n -  - trivial-rewrite
bounce    unix - - n -  0 bounce
defer     unix - - n -  0 bounce
trace     unix - - n -  0 bounce
verify    unix - - n -  1 verify
flush     unix n - n 1000? 0 flush
proxymap  unix - - n -  - proxymap
showq     unix n - n -  - showq
error     unix - - n -  - error
retry     unix - - n -  - error
discard   unix - - n -  - discard
anvil     unix - - n -  1 anvil
scache    unix - - n -  1 scache
postlog   unix-dgram n - n - 1 postlogd
CF
cat > "$etc/main.cf" <<CF
compatibility_level = 3.6
queue_directory = $dir/queue
data_directory = $dir/data
maillog_file = $dir/maillog
maillog_file_prefixes = $dir
myhostname = relay.localhost
mydestination =
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
mynetworks = 127.0.0.1/32
smtpd_relay_restrictions = permit_mynetworks, reject
default_transport = discard:relayed
relay_transport = discard:relayed
local_transport = discard:relayed
alias_maps =
alias_database =
smtp_dns_support_level = disabled
smtpd_peername_lookup = no
CF

stop() {
  local pid
  pid=$(tr -dc 0-9 < "$dir/queue/pid/master.pid" 2>/dev/null || true)
  postfix -c "$etc" stop >/dev/null 2>&1 || true
  # The master leads its process group: wait until all of it has gone.
  for _ in $(seq 100); do
    [ -z "$pid" ] || [ -z "$(pgrep -g "$pid" || true)" ] && break
    sleep 0.1
  done
  rm -rf "$dir"
}
trap stop EXIT

postfix -c "$etc" start >/dev/null
for _ in $(seq 100); do
  ss -Hltn "sport = :$port" | grep -q 127.0.0.1 && break
  sleep 0.05
done

queue() { postqueue -c "$etc" -p | tail -1; }
# Seconds until the relay's queue is empty (at most a minute).
drain() {
  local start=$EPOCHREALTIME
  for _ in $(seq 1200); do
    [ "$(queue)" = "Mail queue is empty" ] && break
    sleep 0.05
  done
  echo "$start $EPOCHREALTIME" | awk '{printf "%.1f", $2 - $1}'
}

echo "Postfix $(postconf -d -h mail_version) relay on 127.0.0.1:$port, discard transport"
"$bench/sendrun_bench" "$count" "$port"
echo "relay queue right after the run: $(queue); empty $(drain) s later"

start=$EPOCHREALTIME
/usr/sbin/smtp-source -d -s 1 -m "$count" -l 1024 -f sender@example.com -t user@example.com "127.0.0.1:$port"
end=$EPOCHREALTIME
echo "$count $start $end" | awk '{printf "smtp-source -d -s 1 -m %d -l 1024: %.0f messages/s (%.2f s)\n", $1, $1 / ($3 - $2), $3 - $2}'
echo "relay queue right after smtp-source: $(queue); empty $(drain) s later"
echo "relay log: $(grep -c 'status=sent' "$dir/maillog" || true) messages handed to the discard transport"
