# Sourced by test-web.sh and bench-web.sh, after `root` is set: a scratch
# folder `work` removed at exit, and serve_sites DIR, which serves DIR with
# serve-web.sh on a free port (stopped at exit) and sets `base` to its URL.
work=$(mktemp -d)
server=""
web_sites_cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap web_sites_cleanup EXIT INT TERM

serve_sites() {
    sh "$root/scripts/serve-web.sh" "$1" 0 >"$work/server.log" 2>&1 &
    server=$!
    for _ in $(seq 50); do
        grep -q '^serve-web: ' "$work/server.log" && break
        sleep 0.1
    done
    base=$(sed -n 's|^serve-web: \(http://[^/]*\)/$|\1|p' "$work/server.log")
    if [ -z "$base" ]; then
        cat "$work/server.log" >&2
        exit 1
    fi
}
