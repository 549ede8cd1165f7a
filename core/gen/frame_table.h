// Looking up and checking tables of frame records (zan_frames and the tables
// that tests register).
#pragma once

#include <cstdint>
#include <string>

#include "platform/vm/vm_frame.h"

// The record whose entry address is the address, or null; the table ascends
// by address.
const FrameRecord *fr_find(const FrameRecord *const *table, int count, uint32_t address);

// Checks a table: addresses ascend strictly (so they are unique), names are
// unique, and every record's fields agree with each other (kinds, DS, locals
// and saves as the frame code reads them, popped bytes none or all). Gives the
// number of problems and describes the first in first_problem.
int fr_table_check(const FrameRecord *const *table, int count, std::string *first_problem);
