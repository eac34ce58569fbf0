// Tasks 11, 12, 13, 14, 16, 17 and 18: money, shopping, salt and travel time.
#pragma once

#include "console/exchange.h"

namespace tasks {

void cost_of_trip(console::Exchange& console);               // task 11
void birthday_money(console::Exchange& console);             // task 12
void amount_after_year(console::Exchange& console);          // task 13
void shopping_within_budget(console::Exchange& console);     // task 14
void amounts_raised_by_percent(console::Exchange& console);  // task 16
void salt_in_water(console::Exchange& console);              // task 17
void travel_time(console::Exchange& console);                // task 18

}  // namespace tasks
