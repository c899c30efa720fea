#!/usr/bin/env bash
# Installs the Debian package that scripts/package-debian built, uses it headless as an
# ordinary user made for the check, purges it again and checks that nothing but the user's
# data folder is left behind. Run as root from the repository, on a machine that may be
# changed (a throwaway root):
#   bash packaging/debian/check-package.sh [PACKAGE.deb]
# Prints PASS or FAIL; the exit code is 0 only on PASS.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
  echo "check-package: FAIL: $*" >&2
  exit 1
}
[ "$(id -u)" -eq 0 ] || fail "run it as root: it installs and purges the package and adds a user"

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=${1:-build/debian/somvara_${version}_$(dpkg --print-architecture).deb}
[ -f "$deb" ] || fail "$deb is missing; build it with scripts/package-debian"
deb=$(realpath -- "$deb")
if grep -q "install ok installed" <<<"$(dpkg-query -W -f='${Status}' somvara 2>/dev/null || true)"; then
  fail "somvara is installed already, so what its purge leaves behind cannot be told apart"
fi

work=$(mktemp -d /tmp/somvara-check-XXXXXX)
user=somvara-check-$$
made_user=false
cleanup() {
  if $made_user; then userdel -r "$user" 2>/dev/null || true; fi
  rm -rf -- "$work"
}
trap cleanup EXIT

useradd --create-home --shell /bin/bash "$user"
chmod 755 "$work"
made_user=true
home=$(getent passwd "$user" | cut -d : -f 6)
data=$home/.local/share/somvara
# the user's own folder for what the programs write outside the data folder
mkdir "$work/out"
chown "$user:" "$work/out"

# every path of the system, leaving out what changes by itself or holds apt's own records
file_list() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /var/cache -o -path /var/lib/apt \
    -o -path /var/lib/dpkg -o -path /var/log -o -path "$data" \) -prune -o -print | LC_ALL=C sort
}
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }

as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin "$@"
}

file_list >"$work/before"
installed_packages >"$work/packages-before"

export DEBIAN_FRONTEND=noninteractive
echo "check-package: installing $deb"
apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get could not install $deb"; }
comm -13 "$work/packages-before" <(installed_packages) | grep -vx somvara >"$work/pulled-in" || true
echo "check-package: installed, with the $(wc -l <"$work/pulled-in") packages it pulled in (what it depends on and recommends)"

for program in somvara somvara-cli; do
  command -v "$program" >/dev/null || fail "$program is not on the PATH"
done

# the command-line tool makes a declaration from the installed example
out=$work/out/GPM312.ffdata
year=$(($(date +%Y) - 1))
as_user somvara-cli generate /usr/lib/somvara/sablonas/pavyzdys.xlsx --payer-name "UAB Pavyzdys" \
  --payer-code 123456789 --year "$year" -o "$out" >"$work/cli.log" 2>&1 ||
  { cat "$work/cli.log"; fail "somvara-cli generate failed on the installed example"; }
[ -s "$out" ] || fail "somvara-cli wrote no declaration"
grep -q "<FFData" "$out" || fail "$out is no declaration: $(head -c 200 "$out")"
echo "check-package: somvara-cli wrote a declaration of $(wc -c <"$out") bytes"

# the window starts headless and gives the user a data folder with the templates; a start that
# runs until the timeout ends it has started
rc=0
as_user QT_QPA_PLATFORM=offscreen timeout 5 somvara >"$work/window.log" 2>&1 || rc=$?
[ "$rc" -eq 124 ] || { cat "$work/window.log"; fail "somvara ended with exit code $rc before the timeout"; }
for template in /usr/lib/somvara/sablonas/*; do
  cmp -s "$template" "$data/sablonas/${template##*/}" || fail "$data/sablonas/${template##*/} is not a copy of $template"
done
[ "$(stat -c %U "$data")" = "$user" ] || fail "$data does not belong to $user"
echo "check-package: somvara started and copied the templates into $data"

mapfile -t pulled_in <"$work/pulled-in"
echo "check-package: purging somvara${pulled_in[*]:+ and the ${#pulled_in[@]} packages it pulled in}"
apt-get -o DPkg::Lock::Timeout=600 purge -y -qq somvara "${pulled_in[@]}" >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; fail "apt-get could not purge somvara"; }

# left behind: what is there now and was not before, but the user's data folder and the folders
# that hold it
file_list | comm -13 "$work/before" - | grep -vxF -e "$home/.local" -e "$home/.local/share" >"$work/left" || true
if [ -s "$work/left" ]; then
  echo "check-package: left behind after the purge:" >&2
  head -n 50 "$work/left" >&2
  fail "the purge left $(wc -l <"$work/left") files and folders behind"
fi
[ -f "$data/sablonas/GPM312.xlsx" ] || fail "the purge took the user's data folder $data"
echo "check-package: PASS: installed, used, purged; nothing left but the user's $data"
