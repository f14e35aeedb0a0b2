#pragma once
// The memory datasets of the single reports and the index of the report
// kinds. The field names are the contract with the report projects, so every
// window builds its dataset from this one catalogue instead of listing the
// fields itself.
#include "VirtualTable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TReportFieldDefinition {
  std::string Name;
  TFieldType Type;
  int Size;  // characters of a text field, else 0
};

struct TReportDataSetDefinition {
  std::string Name;    // the component name, e.g. "VTAUDaten"
  std::string Window;  // the window that holds it
  std::vector<TReportFieldDefinition> Fields;
};

// Every dataset, in the order of the windows' forms.
const std::vector<TReportDataSetDefinition>& ReportDataSetDefinitions();
// nullptr for a name the catalogue lacks.
const TReportDataSetDefinition* FindReportDataSetDefinition(std::string_view name);

// A new, empty dataset named name with the catalogue's fields; throws
// EDatabaseError for a name the catalogue lacks.
std::unique_ptr<TVirtualTable> CreateReportDataSet(std::string_view name);

// One report kind, named by its project file.
struct TReportKind {
  std::string Project;  // file below "\Reports\"; empty for the CSV-only kinds
  std::string Builder;  // e.g. "FillAUKNachweis"
  std::string Caller;   // window and button
  std::string DataSet;
  bool EmptyFirst;  // the dataset starts with an empty record
  // Variables the caller sets from the builder or its own state.
  std::vector<std::string> Variables;
  // Shown in an error box when the builder answers false; empty for a
  // builder without result.
  std::string FalseMessage;
  // Shown in an information box when the caller's pick list has no choice.
  std::string NoChoiceMessage;
};

const std::vector<TReportKind>& ReportKinds();
// The kind of a project file ("AUKNachweis.lst"); nullptr for none.
const TReportKind* FindReportKind(std::string_view project);
