#pragma once
/// @file
/// Filter expressions of TDataSet::Filter: comparisons of fields with
/// literals or other fields (=, <>, <, >, <=, >=, IS [NOT] NULL), joined by
/// AND, OR, NOT and parentheses. A string literal ending in '*' matches the
/// values that start with the text before it.
///
/// Any length of AND/OR chains is accepted; parentheses nest at most
/// kMaxFilterNesting deep. The parsed tree lives in one array, so neither
/// evaluating nor freeing it recurses more than the nesting allows.

#include "SysUtils.h"

#include <memory>

class TDataSet;

constexpr int kMaxFilterNesting = 100;

class TFilterExpression {
public:
    struct Tree;
    TFilterExpression();
    explicit TFilterExpression(std::shared_ptr<const Tree> tree);
    bool Empty() const { return !FTree; }
    /// Evaluates against the dataset's current record buffer.
    bool Evaluate(TDataSet* dataSet) const;
    /// Raises what evaluating would raise for any record, before a record is
    /// read: EDatabaseError for a field the dataset lacks, EConvertError for
    /// a literal its field cannot hold.
    void Check(TDataSet* dataSet) const;

private:
    std::shared_ptr<const Tree> FTree;
};

/// Raises EDatabaseError naming the expression when it is malformed.
TFilterExpression ParseFilterExpression(const String& text);
