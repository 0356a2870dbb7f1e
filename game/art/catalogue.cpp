/*
 * Gathers the art into one flat list by calling the drawing functions one after another, in fixed
 * groups: gun pictures, their silhouettes, flashes, casings, confetti, then props and scenery with
 * some ground art, and icons last. The sprites are held by the functions themselves, so the first
 * call draws what has not been used yet and later calls collect the finished ones.
 */
#include "game/art/art.hpp"
#include "game/art/terrain.hpp"

namespace kickback::art {

std::vector<kb::Sprite> Catalogue() {
    std::vector<kb::Sprite> all;
    for (int n = 1; n <= GunCount(); ++n)
        all.push_back(Gun(n).sprite);
    for (int n = 1; n <= GunCount(); ++n)
        all.push_back(Gun(n).silhouette);
    // The styles are written out by hand, so a new FlashStyle has to be added here too.
    for (FlashStyle s :
         {FlashStyle::Bullet, FlashStyle::Shotgun, FlashStyle::Rocket, FlashStyle::Plasma}) {
        all.push_back(MuzzleFlash(s));
    }
    all.push_back(ShellCasing());
    all.push_back(ShotgunShell());
    for (int i = 0; i < ConfettiCount(); ++i)
        all.push_back(Confetti(i));
    for (kb::Sprite s : {GroundExplosion(), DustPuff(),
                         AmmoBox(),         AmmoBoxHalf(0),
                         AmmoBoxHalf(1),    BestLine(),
                         Pennant(),         ThrowMark(),
                         ThrowMiss(),       ThrowArrow(true),
                         ThrowArrow(false), WindStreak(),
                         Cloud(),           Sun(),
                         BlueSky(),         Background(),
                         OffScreenMarker(), PlainBackground(),
                         GradientOverlay(), GroundChip()}) {
        all.push_back(s);
    }
    for (kb::Sprite s :
         {IconCoin(),       IconBullet(),  IconLock(),     IconGear(),      IconSpeakerOn(),
          IconSpeakerOff(), IconMusicOn(), IconMusicOff(), IconVibration(), IconVideo(),
          IconCart(),       IconUpgrade(), IconStar(),     IconBack(),      IconHome(),
          IconPause(),      IconMedal(0),  IconMedal(1),   IconMedal(2),    IconMedal(3)}) {
        all.push_back(s);
    }
    return all;
}

}  // namespace kickback::art
