# Bash completion for zembra-cli, installed as
# share/bash-completion/completions/zembra-cli.
#
# To teach it a new option, add the option (long and short spellings) to
# `options`; if it takes a value, add an entry to `values` with the value's
# choices (an empty string for a value of any text, which is not completed).

# _zembra_cli_choices WORD: true when the option WORD takes a value; its
# choices are left in the caller's `choices`.
_zembra_cli_choices() {
  local option
  for option in "${!values[@]}"; do
    if [[ $option == "$1" ]]; then
      choices=${values[$option]}
      return 0
    fi
  done
  return 1
}

_zembra_cli() {
  local commands="decimal hex memory"
  local options="--width -w --spaces -s --explain --json -j --strict --locale-separator
                 --help -h --version -V"
  local -A values=(
    [--width]="16 bf16 32 64 80"
    [-w]="16 bf16 32 64 80"
  )

  local choices
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # An option's value, as "--width 64" or "--width=64". Bash splits the second
  # at "=" when "=" is in COMP_WORDBREAKS, as it is by default.
  if [[ $cur == --*=* ]] && _zembra_cli_choices "${cur%%=*}"; then
    COMPREPLY=($(compgen -P "${cur%%=*}=" -W "$choices" -- "${cur#*=}"))
    return
  fi
  if [[ $cur == = ]] && _zembra_cli_choices "$prev"; then
    COMPREPLY=($(compgen -W "$choices" --))
    return
  fi
  if ((COMP_CWORD > 1)) && [[ $prev == = ]] && _zembra_cli_choices "${COMP_WORDS[COMP_CWORD - 2]}"; then
    COMPREPLY=($(compgen -W "$choices" -- "$cur"))
    return
  fi
  if _zembra_cli_choices "$prev"; then
    COMPREPLY=($(compgen -W "$choices" -- "$cur"))
    return
  fi

  # The words before this one: options with their values, "--", the command.
  local i word have_command= options_ended=
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $options_ended && $word == -- ]]; then
      options_ended=1
    elif [[ -z $options_ended && $word == -?* ]]; then
      if _zembra_cli_choices "$word"; then
        [[ ${COMP_WORDS[i + 1]-} == = ]] && ((i++))
        ((i++))
      fi
    else
      have_command=1
    fi
  done

  if [[ -z $options_ended && $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -z $have_command ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  fi
}
complete -F _zembra_cli zembra-cli
