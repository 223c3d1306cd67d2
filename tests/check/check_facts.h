// Facts of the Windows that the check runs on, said without judging them: what a report needs to be
// read by someone without that machine.
#pragma once

#include <string>

#include "tests/check/check_layout.h"
#include "tests/check/check_machine.h"

void SayFacts(const CheckLayout& layout, const Machine& machine, const std::wstring& beside,
              const std::wstring& launchersJob);
