#!/bin/sh
# Installs Velto from this folder: the VST3 and LV2 plug-ins, the standalone app (velto), the
# command-line renderer (velto-render), the desktop entry, the icons, the manual pages and the
# factory presets.
#
#   ./install.sh                      for you alone: ~/.vst3, ~/.lv2, ~/.local/bin, ~/.local/share
#   sudo ./install.sh --system        for everyone: /usr/local/lib/vst3, /usr/local/lib/lv2, /usr/local/bin, ...
#   ./install.sh --uninstall          removes what the per-user install put there
#   sudo ./install.sh --system --uninstall
#
# The installed files are listed in <share>/velto/installed-files; uninstalling removes those and
# nothing else.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
scope=user
action=install
for arg in "$@"; do
    case "$arg" in
        --system) scope=system ;;
        --user) scope=user ;;
        --uninstall) action=uninstall ;;
        -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown option '$arg' (try --help)" >&2; exit 2 ;;
    esac
done

if [ "$scope" = system ]; then
    vst3=/usr/local/lib/vst3
    lv2=/usr/local/lib/lv2
    bin=/usr/local/bin
    share=/usr/local/share
    presets=/usr/local/share/vst3/presets
    if [ "$(id -u)" -ne 0 ]; then
        echo "install.sh: --system writes to /usr/local: run it as root (sudo $0 $*)" >&2
        exit 1
    fi
else
    [ -n "${HOME:-}" ] || { echo "install.sh: HOME is not set" >&2; exit 1; }
    vst3=$HOME/.vst3
    lv2=$HOME/.lv2
    bin=$HOME/.local/bin
    share=${XDG_DATA_HOME:-$HOME/.local/share}
    presets=$HOME/.vst3/presets
fi
manifest=$share/velto/installed-files

# Only paths below the folders above are ever removed, whatever the list says.
ours() {
    case "$1" in
        "$vst3"/* | "$lv2"/* | "$bin"/* | "$share"/* | "$presets"/*) return 0 ;;
        *) return 1 ;;
    esac
}

uninstall() {
    if [ ! -f "$manifest" ]; then
        echo "install.sh: Velto is not installed for $scope (no $manifest)"
        return 0
    fi
    while IFS= read -r path; do
        if [ -n "$path" ] && ours "$path"; then
            rm -rf "$path"
        fi
    done <"$manifest"
    rm -rf "$share/velto"
    rmdir "$presets/Brindle/Velto" "$presets/Brindle" 2>/dev/null || true
    echo "install.sh: Velto removed ($scope)"
}

# Copies one file or bundle from this folder into place, replacing an older copy.
put() {
    mkdir -p "$(dirname "$2")"
    rm -rf "$2"
    cp -R "$here/$1" "$2"
    echo "$2" >>"$manifest.new"
}

install_all() {
    if [ ! -d "$here/lib/vst3/Velto.vst3" ]; then
        echo "install.sh: no Velto.vst3 beside this script: run the install.sh of the unpacked tarball" >&2
        exit 1
    fi
    [ ! -f "$manifest" ] || uninstall >/dev/null
    mkdir -p "$share/velto"
    : >"$manifest.new"
    put lib/vst3/Velto.vst3 "$vst3/Velto.vst3"
    put lib/lv2/Velto.lv2 "$lv2/Velto.lv2"
    for file in "$here"/bin/*; do put "bin/${file##*/}" "$bin/${file##*/}"; done
    put share/applications/velto.desktop "$share/applications/velto.desktop"
    # A desktop session may not have ~/.local/bin on its PATH: the menu entry names the app in full.
    case "$bin" in
        *[!A-Za-z0-9/._-]*) ;;
        *) sed -i "s|^Exec=velto\$|Exec=$bin/velto|" "$share/applications/velto.desktop" ;;
    esac
    for icon in "$here"/share/icons/hicolor/*/apps/velto.png; do
        size=${icon#"$here"/share/icons/hicolor/}
        size=${size%%/*}
        put "share/icons/hicolor/$size/apps/velto.png" "$share/icons/hicolor/$size/apps/velto.png"
    done
    for page in "$here"/share/man/man1/*; do put "share/man/man1/${page##*/}" "$share/man/man1/${page##*/}"; done
    if [ -d "$here/share/vst3/presets/Brindle/Velto" ]; then
        for preset in "$here"/share/vst3/presets/Brindle/Velto/*; do
            put "share/vst3/presets/Brindle/Velto/${preset##*/}" "$presets/Brindle/Velto/${preset##*/}"
        done
    fi
    put share/doc/velto "$share/doc/velto"
    cp "$here/install.sh" "$share/velto/install.sh"
    mv "$manifest.new" "$manifest"

    # Menus and icon themes notice new entries by the folders' times.
    touch "$share/applications" "$share/icons/hicolor" 2>/dev/null || true
    if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$share/applications" 2>/dev/null || true
    fi

    echo "install.sh: Velto installed ($scope)"
    echo "  VST3 plug-in   $vst3/Velto.vst3"
    echo "  LV2 plug-in    $lv2/Velto.lv2"
    echo "  app            $bin/velto (and in your desktop's menu)"
    echo "  renderer       $bin/velto-render (man velto-render)"
    echo "  uninstall      $share/velto/install.sh$([ "$scope" = system ] && echo " --system") --uninstall"

    case ":$PATH:" in
        *":$bin:"*) ;;
        *) echo "install.sh: note: $bin is not on your PATH; add it to run velto and velto-render by name" ;;
    esac
    missing=$(ldd "$bin/velto" "$bin/velto-render" "$vst3/Velto.vst3"/Contents/*/Velto.so 2>/dev/null |
              sed -n 's/^[[:space:]]*\([^ ]*\) => not found.*/\1/p' | sort -u)
    if [ -n "$missing" ]; then
        echo "install.sh: these libraries are missing; install them with your package manager:" >&2
        echo "$missing" | sed 's/^/  /' >&2
    fi
    if [ "$scope" = system ] && dpkg-query -W -f='${Status}' velto 2>/dev/null | grep -q "install ok installed"; then
        echo "install.sh: note: the velto Debian package is installed as well; hosts will find two copies" >&2
    fi
}

if [ "$action" = uninstall ]; then uninstall; else install_all; fi
