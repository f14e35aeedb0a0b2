#pragma once
// A GAP/GSP internal audit: a row of GAPRevisions with its answers in
// GAPRevisionAnswers (one per question); the questions come from
// GAPRevisionQuestions.
#include <cstdint>
#include <string>

#include "Trevisionbase.h"

struct TGAPRevisionAnswer {
  int32_t QuestionID = 0;
  std::string Comment;            // the measure taken; empty for a fulfilled point
  bool Answer = false;            // true: fulfilled ("ja")
  TDateTime NextExamination = 0;  // follow-up examination; 0: none
};

class TGAPRevision : public TRevisionBase<TGAPRevisionAnswer> {
 public:
  TGAPRevision() : TRevisionBase("GAPRevisions", "GAPRevisionAnswers", "GAPRevisionQuestions") {}
  ~TGAPRevision() = default;
};
