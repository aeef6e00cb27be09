# bash completion for quillon(1): the options, the values of --type and
# --passes, files for --files0-from, and files and folders for the targets
# (only names after "--").

_quillon()
{
    local cur prev words cword
    _init_completion || return

    case $prev in
        --spec)
            # A pattern of the folder's names: nothing to offer.
            return
            ;;
        --type)
            COMPREPLY=($(compgen -W '1 2 3' -- "$cur"))
            return
            ;;
        --passes)
            COMPREPLY=($(compgen -W '1 2 3 4 5 6 7 8 9' -- "$cur"))
            return
            ;;
        --files0-from)
            _filedir
            return
            ;;
        --record)
            _filedir json
            return
            ;;
    esac

    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--list --purge --spec --subfolders --type
            --passes --slack --keep --read-only --no-verify --delete-empty-folders
            --folder-names-only --confirm --yes --force --cross-mounts --no-preserve-root
            --files0-from --record --fill-free-space --help --version' \
            -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _quillon quillon
