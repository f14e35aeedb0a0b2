/*
 * Posts one blank record to DataSet, which must be set beforehand.
 */
#include "Treportmanager.h"

#include "VirtualTable.h"

void TReportManager::AppendEmptyRecord() {
  DataSet->Append();
  DataSet->Post();
}
