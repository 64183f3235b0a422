# Set-up steps that explain their failures. Sourced by scripts/setup, fetch-juce and fetch-fonts.
#
#   step NAME "WHAT" HINT command [args...]
#
# runs the command with its standard output passed on and its error output kept. When it fails,
# says which step failed, the command, the command's own error output and what to check, and
# exits; when it succeeds, its error output (warnings) is shown as usual.

# What to check when a download fails, by where it comes from.
hint_apt="the network connection; a proxy (apt's Acquire::http::Proxy setting or http_proxy); the Debian mirror in /etc/apt/sources.list or /etc/apt/sources.list.d; for an https mirror, the machine's TLS certificates (the ca-certificates package)"
hint_npm="the network connection; a proxy (npm config get https-proxy, or HTTPS_PROXY); TLS certificates: npm must trust the registry's certificate (behind a proxy that re-signs TLS, set npm's cafile or NODE_EXTRA_CA_CERTS to its CA); 'npm ping' tests the registry"

step() {
    local name=$1 what=$2 hint=$3
    shift 3
    local errors status=0
    errors=$(mktemp)
    "$@" 2>"$errors" || status=$?
    if [ "$status" -eq 0 ]; then
        cat "$errors" >&2
        rm -f "$errors"
        return 0
    fi
    {
        echo "$name: $what failed."
        echo "$name:   command: $*"
        echo "$name:   its error output (exit status $status):"
        if [ -s "$errors" ]; then tail -n 40 "$errors" | sed 's/^/    /'; else echo "    (none)"; fi
        echo "$name:   check: $hint"
    } >&2
    rm -f "$errors"
    exit 1
}
