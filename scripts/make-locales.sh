#!/usr/bin/env bash
# Makes the locales the tests in other languages run under (de_DE.UTF-8,
# fr_FR.UTF-8, en_US.UTF-8) when the C library lacks them, as locale-gen
# would, without editing /etc/locale.gen. Needs root (or sudo) and the
# locales package; a locale that cannot be made is named, and the tests in
# its language are then skipped.
set -uo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for locale in de_DE.UTF-8 fr_FR.UTF-8 en_US.UTF-8; do
  spelled="$(tr '[:upper:]' '[:lower:]' <<<"${locale/UTF-8/utf8}")"
  locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qx "$spelled" && continue
  if command -v localedef >/dev/null && $sudo localedef -i "${locale%.UTF-8}" -f UTF-8 "$locale" 2>/dev/null; then
    echo "made the locale $locale"
  else
    echo "skipped: cannot make the locale $locale (locales package, root); its tests are skipped"
  fi
done
exit 0
