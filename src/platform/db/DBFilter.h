#pragma once
// Filter expressions of TDataSet::Filter: comparisons of fields with
// literals or other fields (=, <>, <, >, <=, >=, IS [NOT] NULL), joined by
// AND, OR, NOT and parentheses. A string literal ending in '*' matches the
// values that start with the text before it.

#include "SysUtils.h"

#include <memory>

class TDataSet;

class TFilterExpression {
public:
    struct Node;
    TFilterExpression();
    explicit TFilterExpression(std::shared_ptr<Node> root);
    bool Empty() const { return !FRoot; }
    // Evaluates against the dataset's current record buffer.
    bool Evaluate(TDataSet* dataSet) const;

private:
    std::shared_ptr<Node> FRoot;
};

// Raises EDatabaseError naming the expression when it is malformed.
TFilterExpression ParseFilterExpression(const String& text);
