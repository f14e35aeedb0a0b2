#pragma once
// An AU internal audit: a row of Revisions with its answers in
// RevisionAnswers; the questions come from RevisionQuestions.
#include <cstdint>
#include <string>

#include "Trevisionbase.h"

struct TRevisionAnswer {
  int32_t QuestionID = 0;
  std::string Comment;            // the measure taken; empty for a fulfilled point
  bool Answer = false;            // true: fulfilled ("ja")
  TDateTime NextExamination = 0;  // follow-up examination; 0: none
};

class TRevision : public TRevisionBase<TRevisionAnswer> {
 public:
  TRevision() : TRevisionBase("Revisions", "RevisionAnswers", "RevisionQuestions") {}
  ~TRevision() = default;
};
