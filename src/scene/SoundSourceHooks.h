// SoundSourceHooks: the sound sources that sound entities carry. Implemented by the owner of the scene
// catalogue's sound-source list; while the program has none the context's pointer is null and sound entities
// carry no source.
#pragma once

class Entity;
class SoundSource;

class SoundSourceHooks {
public:
    virtual ~SoundSourceHooks() = default;

    // A new sound source for the entity, already listed in the scene catalogue.
    virtual SoundSource* NewSoundSource(Entity& owner) = 0;
    // Stops the source's stream, takes it out of the catalogue and deletes it.
    virtual void RemoveSoundSource(SoundSource* source) = 0;
};
