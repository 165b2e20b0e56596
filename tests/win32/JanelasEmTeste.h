#pragma once
// The windows of a test on a thread of their own, as in the program: COM,
// GDI+ and the message loop there; the test's thread is the operator.
#include "platform/Windows.h"

#include <functional>
#include <memory>
#include <thread>

namespace varelo::teste {

class TJanelasEmTeste {
public:
    // `criar` runs on the windows' thread before its loop and returns what
    // must live until the loop ends (the windows); it is destroyed there.
    explicit TJanelasEmTeste(std::function<std::shared_ptr<void>()> criar);
    // Ends the loop and waits for the thread.
    ~TJanelasEmTeste();
    TJanelasEmTeste(const TJanelasEmTeste&) = delete;
    TJanelasEmTeste& operator=(const TJanelasEmTeste&) = delete;

    DWORD Thread() const { return FThreadId; }
    // Runs `f` on the windows' thread and waits for it (reading a window's
    // state as the window itself sees it).
    void NaJanela(const std::function<void()>& f);

private:
    std::thread FThread;
    DWORD FThreadId = 0;
};

}  // namespace varelo::teste
