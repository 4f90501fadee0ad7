#pragma once
// The rows of the sample tables: our own, plausible and deterministic.

#include "DBEngine.h"

struct SampleTable {
    DBEngine::TTableSchema Schema;
    std::vector<std::vector<QVariant>> Rows; // values in the fields' order, as fields present them
};

std::vector<SampleTable> MakeSampleTables();
