#pragma once
#include <QFlags>
#include <QString>

namespace qv {

// The states of the sales bill editor and the commands each one enables: one table, read by the
// window and by its tests.
namespace salestate {

enum class State {
    NewPrepared,     // opened for a new bill, nothing saved yet
    Shown,           // a bill shown after saving, cancelling or paging
    ShownOnOpening,  // opened on an existing bill: as Shown, but without "新增&A"
    Editing,         // lines being edited ("新增&A" or "编辑&E")
    Empty,           // the last bill of the list was deleted: nothing shown
};

enum Command {
    Add = 1 << 0,      // 新增&A
    Edit = 1 << 1,     // 编辑&E
    Delete = 1 << 2,   // 删除&D
    Save = 1 << 3,     // 保存&S
    Cancel = 1 << 4,   // 取消&C
    AddLine = 1 << 5,  // 增行&L
    DelLine = 1 << 6,  // 删行&K
    Prior = 1 << 7,    // 前单&H
    Next = 1 << 8,     // 后单&N
    Print = 1 << 9,    // 打印&P
    Setup = 1 << 10,   // 设置&S
    Close = 1 << 11,   // 关闭&Q
};
Q_DECLARE_FLAGS(Commands, Command)

// The commands a state enables (before the operator's print rights and the paging ends).
Commands enabledIn(State state);

}  // namespace salestate
}  // namespace qv

Q_DECLARE_OPERATORS_FOR_FLAGS(qv::salestate::Commands)
