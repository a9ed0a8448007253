/*
 * Rethrows a stored exception to choose its text by type and shows that text in a critical box
 * titled with the application's display name.
 */
#include "errorreport.h"

#include <QApplication>
#include <QMessageBox>

#include "buslink/korvanerror.h"

namespace korvan {

void ShowException(QWidget *owner, std::exception_ptr error)
{
    // Null: nothing to show.
    if (!error) return;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const EAdapter &) {
        return;
    } catch (const EKorvan &e) {
        text = e.Text();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QString::fromUtf16(u"Неизвестная ошибка");
    }
    QMessageBox::critical(owner, QApplication::applicationDisplayName(), text);
}

} // namespace korvan
