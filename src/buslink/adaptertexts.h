#pragma once

namespace korvan {

// Notification codes of the bus link.
enum TNoticeCode : int {
    NoticeNoAnswer = 0,
    NoticeSendError = 1,
    NoticeAdapterLost = 2,
    NoticeNoise = 3,
    NoticeInternal1 = 4,
    NoticeInternal2 = 5,
    NoticeBadFormat = 6,
    NoticeInternal4 = 7,
    NoticeTooLong = 8,
    NoticeAccessDenied = 9,
    NoticeAdapterFound = 10,
    NoticeLanDown = 11,
    NoticeLanFound = 12,
    NoticeLost = 13,     // received messages lost to a full receive ring
    NoticePortBusy = 14, // the adapter's port is held by another program
    NoticeCount = 15,
};

} // namespace korvan
