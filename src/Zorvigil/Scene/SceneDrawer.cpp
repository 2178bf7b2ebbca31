/*
 * Keeps everything that is only seen apart from the match and draws the match with it. AfterStep
 * turns each step's events into effects and a count of camera shakes. DrawWorld first moves that
 * seen state on by the frame's time (effects, shake, the selection's pulse, the guns' turns), then
 * builds the shaken camera and submits one render command per model. DrawAround reuses the camera
 * DrawWorld stored, so within a frame it must come after DrawWorld.
 */
#include "SceneDrawer.h"

#include "SceneShapes.h"

#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/Entities/TowerKinds.h"

#include "Engine/Graphics/GraphicsEngine.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace Zorva
{
    namespace
    {
        // The selected tower's brightness falls at PulseFall per second from 1 to PulseLow, then
        // rises at PulseRise per second back to 1: 0.7 s down, 0.35 s up.
        constexpr float PulseRise = 2.0f;
        constexpr float PulseFall = 1.0f;
        constexpr float PulseLow = 0.3f;
        const glm::vec3 PortalGlowColour(0.85f, 0.3f, 1.05f);
        const glm::vec3 CoreGlowColour(0.3f, 0.85f, 1.1f);
        constexpr float PortalGlowRadius = 150.0f;
        constexpr float CoreGlowRadius = 62.0f;
        const glm::vec3 Up(0.0f, 1.0f, 0.0f);

        // Where a body is drawn: `fraction` of the way from where the last step found it to where
        // it left it.
        glm::vec3 Between(const PhysicsObject& body, float fraction)
        {
            // At 1 or beyond the current position is returned exactly; otherwise it is a linear
            // blend, e.g. fraction 0.25 from (0,0,0) to (4,0,0) gives (1,0,0).
            if (fraction >= 1.0f)
                return body.GetPosition();
            return glm::mix(body.GetPreviousPosition(), body.GetPosition(), fraction);
        }
    }

    SceneDrawer::SceneDrawer(GraphicsEngine* pGraphics, const Resources* pResources)
        : m_pGraphics(pGraphics), m_pResources(pResources), m_shakeRandom(0x5EA5u)
    {
    }

    void SceneDrawer::Reset()
    {
        m_visuals.effects.Clear();
        for (GunTurn& turn : m_turns)
            turn = GunTurn();
        m_pulseTower = -1;
        m_pulseRising = false;
        m_brightness = 1.0f;
        m_shakesLeft = 0;
        m_shakeOffset = glm::vec3(0.0f);
        m_shakeTimer = 0.0f;
    }

    // Shakes add up: two CoreHit events carrying 3 and 2 queue 5 more; events of other kinds add
    // nothing.
    void SceneDrawer::AfterStep(const MatchEvents& events)
    {
        m_visuals.effects.Spawn(events);
        for (int i = 0; i < events.count; ++i)
            m_shakesLeft += events[i].kind == MatchEvent::CoreHit ? events[i].shake : 0;
    }

    void SceneDrawer::AdvanceShake(float dt)
    {
        // Each displacement shows for at least ShakeStepTime, then the camera goes back.
        if (m_shakesLeft <= 0)
            return;
        // A zero offset means the camera is at rest; the call that finds it only picks a
        // displacement, so the timer starts on the next call.
        if (m_shakeOffset == glm::vec3(0.0f))
        {
            // Offsets lie in the ground plane, each axis in [-10, 10]; redrawing until the length
            // exceeds MinShakeOffset keeps a shake visible and nonzero, since zero would read as
            // rest above.
            const float m = ShakeMagnitude;
            do
                m_shakeOffset = m_shakeRandom.Range(glm::vec3(-m, 0.0f, -m), glm::vec3(m, 0.0f, m));
            while (!(glm::length(m_shakeOffset) > MinShakeOffset));
            return;
        }
        m_shakeTimer += dt;
        // At 60 frames a second the timer reaches about 0.033 on the second call after the pick,
        // so each shake shows for two frames, then one unshaken frame precedes the next pick.
        if (m_shakeTimer >= ShakeStepTime)
        {
            m_shakeTimer = 0.0f;
            m_shakeOffset = glm::vec3(0.0f);
            m_shakesLeft -= 1;
        }
    }

    void SceneDrawer::Advance(const GameWorld& world, float dt)
    {
        // A held picture stays exactly as it was.
        if (!(dt > 0.0f))
            return;
        m_visuals.time += dt;
        m_visuals.effects.Update(dt);
        AdvanceShake(dt);

        // The selected tower pulses from full brightness down and back; a new selection starts over.
        int64_t selected = -1;
        for (Handle<Tower> tower : const_cast<GameWorld&>(world).towers)
        {
            if (tower->selected)
            {
                selected = tower->id;
                break;
            }
        }
        // A change of selection, to none (-1) included, restarts at full brightness and falling;
        // with nothing selected the brightness stays 1.
        if (selected != m_pulseTower)
        {
            m_pulseTower = selected;
            m_pulseRising = false;
            m_brightness = 1.0f;
        }
        if (selected >= 0)
        {
            if (m_pulseRising)
            {
                m_brightness += PulseRise * dt;
                if (m_brightness >= 1.0f)
                    m_pulseRising = false;
            }
            else
            {
                m_brightness -= PulseFall * dt;
                if (PulseLow >= m_brightness)
                    m_pulseRising = true;
            }
        }

        // About 98.4 % of the remaining turn per second, whatever the frame rate.
        const float a = 1.0f - std::pow(std::cos(0.99f * glm::pi<float>() / 2.0f), dt);
        // With `a` as above, the share of the turn left after a frame is 0.0157^dt; at dt = 1/60
        // `a` is about 0.067, and two frames of 1/60 leave the same share as one of 1/30.
        for (Handle<Tower> tower : const_cast<GameWorld&>(world).towers)
        {
            GunTurn& turn = m_turns[tower.Index()];
            if (turn.id != tower->id)
                turn = GunTurn{tower->id};
            // No shot yet: no aim to turn to.
            if (!(glm::dot(tower->aim, tower->aim) > 0.0f))
                continue;
            // quatLookAtRH points local -Z along its direction, so passing -aim points the gun
            // mesh's local +Z along the aim.
            const glm::quat goal = glm::quatLookAtRH(-tower->aim, Up);
            turn.rotation = glm::slerp(turn.rotation, goal, a);
        }
    }

    void SceneDrawer::DrawWorld(const SceneFrame& frame)
    {
        // The pools iterate through handles only; nothing below writes.
        GameWorld& world = const_cast<GameWorld&>(*frame.pWorld);
        Advance(world, frame.frameTime);

        m_camera = frame.camera;
        // The view times translate(-offset) maps a point p as view(p - offset), as if the camera
        // stood offset further along.
        if (m_shakeOffset != glm::vec3(0.0f))
        {
            m_camera.transform.position += m_shakeOffset;
            m_camera.view = frame.camera.view * glm::translate(glm::mat4(1.0f), -m_shakeOffset);
        }

        RenderCommand command;
        command.view = m_camera.view;
        command.projection = m_camera.projection;
        auto draw = [&](uint32_t mesh, const glm::mat4& model, const glm::vec4& colour) {
            command.meshId = mesh;
            command.model = model;
            command.color = colour;
            m_pGraphics->Submit(command);
        };
        const glm::vec4 white(1.0f);
        const float f = frame.fraction;

        for (Handle<Portal> portal : world.portals)
            draw(m_pResources->gateModel, ModelMatrix(portal->transform), white);

        const uint32_t cube = m_pGraphics->GetPrimitiveMeshId(Primitive::Cube);
        for (Handle<Bullet> bullet : world.bullets)
        {
            const glm::vec3 velocity = bullet->physics.GetVelocity();
            // A bullet at rest has no direction to lie along.
            if (!(glm::dot(velocity, velocity) > 0.0f))
                continue;
            // A bullet of no known kind is a white unit cube (the table's row for no kind).
            const TowerKindInfo* pKind = FindTowerKind(bullet->sourceKind);
            const TowerKindInfo& look = pKind ? *pKind : TowerKinds[TowerKind::None];
            // The cube spans -1 ... 1; shifted to -2 ... 0 it has one corner at the bullet and
            // reaches 2 x sz ahead along the flight (the look-at turns local -Z onto it).
            glm::mat4 model = glm::translate(glm::mat4(1.0f), Between(bullet->physics, f));
            model = model * glm::mat4_cast(glm::quatLookAtRH(glm::normalize(velocity), Up));
            model = glm::scale(model, look.bulletScale);
            model = glm::translate(model, glm::vec3(-1.0f));
            draw(cube, model, look.bulletColour);
        }

        for (Handle<Tower> tower : world.towers)
        {
            // The pulse scales all four channels, alpha included: at brightness 0.3 white becomes
            // (0.3, 0.3, 0.3, 0.3).
            glm::vec4 colour = frame.tinted && tower->gridCell == frame.tintCell ? frame.tint : white;
            if (tower->id == m_pulseTower)
                colour = colour * glm::vec4(m_brightness);
            Transform gun = tower->transform;
            const GunTurn& turn = m_turns[tower.Index()];
            // Advance writes each tower's id into its slot, so the identity fallback serves only
            // towers that appeared while dt was 0 and Advance returned early.
            gun.rotation = turn.id == tower->id ? turn.rotation : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            draw(static_cast<uint32_t>(tower->meshId), ModelMatrix(gun), colour);
            Transform base;
            // The base sits 2 × scale.x below the gun (10 units for a scale of 5), without the
            // gun's turn.
            base.position = tower->transform.position - glm::vec3(0.0f, 2.0f * tower->transform.scale.x, 0.0f);
            base.scale = tower->transform.scale;
            draw(m_pResources->turretBaseModel, ModelMatrix(base), colour);
        }

        for (Handle<Ship> ship : world.ships)
        {
            Transform t = ship->transform;
            t.position = Between(ship->physics, f);
            // Faces along its flight; a ship at rest faces along its last move, if any.
            glm::vec3 heading = ship->physics.GetVelocity();
            if (!(glm::dot(heading, heading) > 0.0f))
                heading = ship->physics.GetPosition() - ship->physics.GetPreviousPosition();
            // As for the guns, -heading turns local +Z along the heading; with no velocity and no
            // last move the ship gets the identity.
            t.rotation = glm::dot(heading, heading) > 0.0f ? glm::quatLookAtRH(glm::normalize(-heading), Up)
                                                           : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
            draw(static_cast<uint32_t>(ship->meshId), ModelMatrix(t), white);
        }

        for (Handle<Asteroid> asteroid : world.asteroids)
            draw(m_pResources->meteorModel, ModelMatrix(asteroid->transform), white);

        // Only the core's position and scale are used; its rotation is not applied.
        draw(m_pResources->hangarModel,
             glm::scale(glm::translate(glm::mat4(1.0f), world.core.transform.position), world.core.transform.scale),
             white);
    }

    // Uses m_camera from the last DrawWorld, so stars, glows and effects shake with the models.
    void SceneDrawer::DrawAround(const SceneFrame& frame) const
    {
        GameWorld& world = const_cast<GameWorld&>(*frame.pWorld);
        const SceneCanvas canvas = SceneCanvas::For(m_pGraphics, m_camera);
        m_visuals.backdrop.DrawStars(canvas, m_camera, m_visuals.time);
        for (Handle<Portal> portal : world.portals)
            SceneBackdrop::DrawGlow(canvas, portal->transform.position, PortalGlowRadius, PortalGlowColour,
                                    m_visuals.time);
        SceneBackdrop::DrawGlow(canvas, world.core.transform.position, CoreGlowRadius, CoreGlowColour,
                                m_visuals.time + 1.0f);
        m_visuals.effects.Draw(canvas);
    }
}
