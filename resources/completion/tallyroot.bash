# bash completion for tallyroot: switches after the paths, file names for the list options,
# the checksum types after -checksum.
_tallyroot() {
  local cur prev
  cur="${COMP_WORDS[COMP_CWORD]}"
  prev="${COMP_WORDS[COMP_CWORD-1]}"

  case "${prev,,}" in
    -store | --store | -s | --s | -compare | --compare | -c | --c | -excludefrom | --excludefrom | -includefrom | --includefrom)
      COMPREPLY=($(compgen -f -- "$cur"))
      compopt -o filenames 2>/dev/null
      return
      ;;
    -checksum | --checksum)
      COMPREPLY=($(compgen -W "md5 crc sha256 date none" -- "$cur"))
      return
      ;;
    -exclude | --exclude | -include | --include | -threads | --threads)
      return
      ;;
  esac

  if [[ "$cur" == -* ]]; then
    # Every switch that --help lists, in its order, and the long forms of help and version.
    COMPREPLY=($(compgen -W "-store -compare -hidden -system -checksum -ignoreerror -status
      -quiet -summary -details -json -exclude -excludefrom -include -includefrom -threads
      -progress -onefilesystem -nofollow -version -help --help --version" -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
  compopt -o filenames 2>/dev/null
}
complete -F _tallyroot tallyroot
