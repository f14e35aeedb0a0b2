#include "Reporttablebuilders.h"

#include <array>

namespace {

const std::array<V33Category, 1> Categories = {{
    {"A", &FillReportTable<TotalTable>},
}};

}  // namespace

std::span<const V33Category> V33Categories() { return Categories; }
