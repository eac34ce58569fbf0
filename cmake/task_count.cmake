# How many tasks the program has, counted where they are listed: one line
# "Task{NUMBER, ..." per task in frontend/catalogue.h. Every text that says
# the count takes it from here, in figures or in words: the summary (manual
# page, guide, packages, zadania.exe), the menu entry and the AppStream
# metadata, in English and in Polish. The suite checks this count against
# the program's catalogue itself.
set(catalogue ${PROJECT_SOURCE_DIR}/frontend/catalogue.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${catalogue})
file(STRINGS ${catalogue} task_lines REGEX "^ *Task{[0-9]+,")
list(LENGTH task_lines ZADANIA_TASK_COUNT)

# The numbers that select no task, as the manual page and the guide say them
# (ZADANIA_NOT_A_TASK): each number missing below the last task, 0, a
# negative number, and the one past the last "or more": "15, 0, a negative
# number, 19 or more".
set(task_numbers "")
foreach(line IN LISTS task_lines)
  string(REGEX MATCH "Task{([0-9]+)," number "${line}")
  list(APPEND task_numbers ${CMAKE_MATCH_1})
endforeach()
list(SORT task_numbers COMPARE NATURAL)
list(GET task_numbers -1 last_task)
set(ZADANIA_NOT_A_TASK "")
foreach(number RANGE 1 ${last_task})
  if(NOT number IN_LIST task_numbers)
    string(APPEND ZADANIA_NOT_A_TASK "${number}, ")
  endif()
endforeach()
math(EXPR past_the_last "${last_task} + 1")
string(APPEND ZADANIA_NOT_A_TASK "0, a negative number, ${past_the_last} or more")

# The words from five to twenty-one; in Polish each of them takes the same
# form of the noun after it ("krotkich zadan"), which two to four, and
# twenty-two to twenty-four, would not.
set(english_words five six seven eight nine ten eleven twelve thirteen fourteen fifteen
                  sixteen seventeen eighteen nineteen twenty twenty-one)
set(polish_words piec szesc siedem osiem dziewiec dziesiec jedenascie dwanascie trzynascie
                 czternascie pietnascie szesnascie siedemnascie osiemnascie dziewietnascie
                 dwadziescia "dwadziescia jeden")
math(EXPR word_index "${ZADANIA_TASK_COUNT} - 5")
list(LENGTH english_words known)
if(word_index LESS 0 OR NOT word_index LESS known)
  message(FATAL_ERROR "frontend/catalogue.h lists ${ZADANIA_TASK_COUNT} tasks: cmake/task_count.cmake "
                      "has words only from five to twenty-one; add this count's words (English, "
                      "and Polish with the noun's form that follows it)")
endif()
list(GET english_words ${word_index} ZADANIA_TASK_COUNT_WORD)
list(GET polish_words ${word_index} ZADANIA_TASK_COUNT_WORD_PL)

# The same words starting a sentence.
function(capitalised text variable)
  string(SUBSTRING "${text}" 0 1 first_letter)
  string(TOUPPER "${first_letter}" first_letter)
  string(SUBSTRING "${text}" 1 -1 rest)
  set(${variable} "${first_letter}${rest}" PARENT_SCOPE)
endfunction()
capitalised("${ZADANIA_TASK_COUNT_WORD}" ZADANIA_TASK_COUNT_WORD_CAPITALISED)
capitalised("${ZADANIA_TASK_COUNT_WORD_PL}" ZADANIA_TASK_COUNT_WORD_PL_CAPITALISED)
