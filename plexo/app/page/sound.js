// sound.js: a small synth for the outlets: two partials under a decaying
// envelope, so that a note left on (a monophonic box sends no note-off)
// dies away; velocity 0 releases the note. Only MIDI's pitches sound.

export function createSynth() {
  const voices = new Map();
  const synth = {
    context: null,
    voice(context, destination, pitch, velocity, when) {
      const frequency = 440 * 2 ** ((pitch - 69) / 12);
      const peak = 0.25 * Math.min(1, velocity / 127);
      const gain = context.createGain();
      gain.gain.setValueAtTime(0, when);
      gain.gain.linearRampToValueAtTime(peak, when + 0.005);
      gain.gain.exponentialRampToValueAtTime(Math.max(peak * 0.4, 1e-4), when + 0.3);
      gain.gain.exponentialRampToValueAtTime(1e-4, when + 2.5);
      gain.connect(destination);
      const partials = [
        ['triangle', 1, 1],
        ['sine', 2, 0.3],
      ].map(([type, ratio, level]) => {
        const osc = context.createOscillator();
        osc.type = type;
        osc.frequency.setValueAtTime(frequency * ratio, when);
        const mix = context.createGain();
        mix.gain.value = level;
        osc.connect(mix).connect(gain);
        osc.start(when);
        osc.stop(when + 2.6);
        return osc;
      });
      return {
        // from wherever the envelope is at that moment, down in about 0.1 s
        release(at) {
          gain.gain.cancelAndHoldAtTime(at);
          gain.gain.setTargetAtTime(0, at, 0.03);
          for (const osc of partials) {
            try {
              osc.stop(at + 0.15);
            } catch {
              /* stopped already */
            }
          }
        },
      };
    },
    play(pitch, velocity) {
      const context = synth.context;
      if (!context || !Number.isInteger(pitch) || pitch < 0 || pitch > 127) return;
      const now = context.currentTime;
      const held = voices.get(pitch);
      if (held) {
        held.release(now);
        voices.delete(pitch);
      }
      if (velocity > 0) voices.set(pitch, synth.voice(context, context.destination, pitch, velocity, now));
      // when the last note started, for the page's measurements
      if (velocity > 0) synth.started = performance.now();
      // what is sounding, for whoever looks (the page tests)
      const shown = document.getElementById('sound');
      if (shown) shown.dataset.voices = String(voices.size);
    },
    // every voice released (a panic, a load, a restart)
    silence() {
      const context = synth.context;
      if (context) for (const voice of voices.values()) voice.release(context.currentTime);
      voices.clear();
      const shown = document.getElementById('sound');
      if (shown) shown.dataset.voices = '0';
    },
    async switchOn(on) {
      if (on) {
        synth.context = synth.context || new AudioContext();
        await synth.context.resume();
      } else if (synth.context) {
        await synth.context.suspend();
        voices.clear();
        synth.context = null;
      }
    },
  };
  return synth;
}

// One note through the synth rendered offline: the peak and RMS level
// (how the tests hear it, since a test machine has no speakers).
export async function renderNoteOffline(synth, pitch, velocity, seconds = 1) {
  const rate = 22050;
  const context = new OfflineAudioContext(1, Math.round(rate * seconds), rate);
  const v = synth.voice(context, context.destination, pitch, velocity, 0);
  v.release(seconds * 0.6);
  const buffer = await context.startRendering();
  const samples = buffer.getChannelData(0);
  let peak = 0;
  let sum = 0;
  for (const s of samples) {
    peak = Math.max(peak, Math.abs(s));
    sum += s * s;
  }
  return { peak, rms: Math.sqrt(sum / samples.length) };
}
