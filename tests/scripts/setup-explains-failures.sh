#!/usr/bin/env bash
# A failed download in set-up names the step, the command and the command's own error, and says
# what to check. Each case runs a copy of the scripts in a scratch tree (nothing fetched yet)
# against servers on this machine's loopback only: a closed port, a TLS server whose certificate
# nobody trusts, a proxy that is not there.
# Usage: setup-explains-failures.sh SOURCE_ROOT
set -uo pipefail
source_root=$1
scratch=$(mktemp -d)
server=""
trap '[ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0

# A TLS server with a self-signed certificate, as behind a proxy that re-signs TLS.
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 1 \
    -keyout "$scratch/key.pem" -out "$scratch/cert.pem" 2>/dev/null
for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 20000))
    openssl s_server -quiet -accept "127.0.0.1:$port" -cert "$scratch/cert.pem" -key "$scratch/key.pem" -www \
        >/dev/null 2>&1 &
    server=$!
    sleep 1
    kill -0 "$server" 2>/dev/null && break
    server=""
done
[ -n "$server" ] || { echo "could not start a TLS server on the loopback"; exit 1; }

# name | script | environment | texts the error report must hold (each on its own, separated by ;)
cases=(
    "registry refuses the connection|fetch-fonts|npm_config_registry=https://127.0.0.1:9/|downloading @expo-google-fonts/righteous@0.4.1 from the npm registry failed;command: npm pack;ECONNREFUSED;check: the network connection;TLS certificates"
    "registry certificate cannot be verified|fetch-fonts|npm_config_registry=https://127.0.0.1:$port/|downloading @expo-google-fonts/righteous@0.4.1 from the npm registry failed;command: npm pack;self-signed certificate;NODE_EXTRA_CA_CERTS"
    "proxy is not there|fetch-juce|http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9|reading Debian's trixie source index failed;command: apt-get;Could not connect to 127.0.0.1:9;a proxy (apt's Acquire::http::Proxy"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name script environment expected <<<"$entry"
    tree="$scratch/tree"
    rm -rf "$tree"
    mkdir -p "$tree/.cache"
    cp -R "$source_root/scripts" "$tree/"
    # A cache of npm's own, so that nothing already downloaded stands in for the registry.
    report=$(cd "$tree" && env $environment npm_config_cache="$scratch/npm" npm_config_fetch_retries=0 \
                 timeout 120 "scripts/$script" 2>&1)
    status=$?
    problems=()
    [ "$status" -eq 1 ] || problems+=("exit status $status, not 1")
    IFS=';' read -ra texts <<<"$expected"
    for text in "${texts[@]}"; do
        grep -qF -- "$text" <<<"$report" || problems+=("no '$text'")
    done
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok: $name"
    else
        echo "FAILED: $name: ${problems[*]}"
        sed 's/^/    | /' <<<"$report"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
