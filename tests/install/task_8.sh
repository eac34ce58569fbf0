# shellcheck shell=bash
# The dialogue the install checks ask of a program they made: task 8, the
# values typed, and the bytes it must write before the key wait (sourced).
# shellcheck disable=SC2034  # used by the scripts that source this
task_8_typed=$'8\n3 4'
task_8_written=$'Podaj numer zadania: \nPodaj a i b: \nPole: 12\nObwod: 14'
