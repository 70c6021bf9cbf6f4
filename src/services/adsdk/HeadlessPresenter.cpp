/*
 * Remembers the latest full-screen ad and each shown banner by id, so that a caller can inspect
 * them; showing again overwrites, and hiding an unknown id changes nothing.
 */
#include "services/adsdk/HeadlessPresenter.h"

namespace bl::svc::ads {

void HeadlessPresenter::ShowFullscreen(AdId id, AdKind kind, Network network, const FullscreenTimes& times) {
    m_current = Fullscreen{id, kind, network, times};
}

void HeadlessPresenter::CloseFullscreen(AdId id) {
    // A close for an ad that has been replaced must not remove its successor.
    if (m_current && m_current->Id == id) m_current.reset();
}

void HeadlessPresenter::ShowBanner(AdId id, Network network, const BannerRect& rect) {
    m_banners[id] = Banner{network, rect};
}

void HeadlessPresenter::HideBanner(AdId id) {
    m_banners.erase(id);
}

void HeadlessPresenter::Clear() {
    m_current.reset();
    m_banners.clear();
}

} // namespace bl::svc::ads
