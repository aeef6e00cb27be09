#!/bin/bash
# The completion files offer every option that `quillon --help` lists, and
# bash completes options and the values of --type as a user would see them.
# Usage: completion_test.sh QUILLON COMPLETION_FOLDER
set -u
quillon=$1
folder=$2
failed=0

options=$(LC_ALL=C.UTF-8 "$quillon" --help | grep -o -- '--[a-z][a-z0-9-]*' | sort -u)
[ -n "$options" ] || { echo "no options in quillon --help"; exit 1; }
for option in $options; do
    for file in "$folder/quillon.bash" "$folder/_quillon"; do
        if ! grep -q -- "$option\\b" "$file"; then
            echo "$(basename "$file") does not offer $option"
            failed=1
        fi
    done
done

bash -n "$folder/quillon.bash" || failed=1
if command -v zsh >/dev/null; then
    zsh -n "$folder/_quillon" || failed=1
else
    echo "zsh is not installed: its completion is not parsed"
fi

# COMPREPLY for a command line whose last word is being completed.
complete_line() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _quillon quillon "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"
    ' complete_line "$folder/quillon.bash" "$@"
}

if [ -r /usr/share/bash-completion/bash_completion ]; then
    check() {
        local expected=$1
        shift
        local got
        got=$(complete_line "$@" | sort | tr '\n' ' ')
        if [ "$got" != "$expected" ]; then
            echo "quillon $*: got \"$got\", expected \"$expected\""
            failed=1
        fi
    }
    check "--purge " quillon --pu
    check "--delete-empty-folders " quillon --del
    check "1 2 3 " quillon --list --type ""
    check "" quillon --purge --spec ""
else
    echo "bash-completion is not installed: completion is not tried"
fi

exit $failed
