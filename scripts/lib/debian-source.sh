# shellcheck shell=bash
# Sourced by the scripts that build libraries from Debian's own sources.
#   debian_source_indexes TAG      reads the source indexes of the machine's Debian archive
#                                  into a private apt folder (the system's apt is left as it was)
#   fetch_debian_source TAG DIR PACKAGE VERSION
#                                  unpacks the patched source into DIR/PACKAGE and prints nothing
# TAG names the calling script in its messages.
debian_source_indexes() {
  local tag=$1 sources list
  # apt-get source needs deb-src entries for the archive the machine already uses. They go
  # into a private sources list with private indexes.
  debian_source_apt_dir=$(mktemp -d /tmp/somvara-apt.XXXXXX)
  trap 'rm -rf "$debian_source_apt_dir"' EXIT
  local apt_dir=$debian_source_apt_dir
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && sed 's/^Types:.*$/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/${sources##*/}"
  done
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$list" >>"$apt_dir/sources.list"
  done
  touch "$apt_dir/sources.list"
  debian_source_apt=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=$(id -un)")
  if ! apt-get "${debian_source_apt[@]}" update -qq >"$apt_dir/update.log" 2>&1; then
    echo "$tag: cannot read the source indexes of the machine's Debian archive:" >&2
    tail -5 "$apt_dir/update.log" >&2
    return 1
  fi
}

fetch_debian_source() {
  local tag=$1 dir=$2 package=$3 version=$4
  (
    cd "$dir"
    if ! apt-get "${debian_source_apt[@]}" source --download-only "$package=$version" >"$package.fetch.log" 2>&1; then
      echo "$tag: cannot download the source of $package $version:" >&2
      tail -5 "$package.fetch.log" >&2
      exit 1
    fi
    dpkg-source -x --no-check "${package}_${version#*:}.dsc" "$package" >/dev/null
  )
}
