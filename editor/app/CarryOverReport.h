// The start-up message that says where the files of an earlier version went.
#pragma once

#include "document/CarryOver.h"

#include <QString>

class NLanguage;

QString CarryOverReport(const CarryOverResult& result, const NLanguage& texts);
