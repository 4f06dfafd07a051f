// The update check, once per page load: the start page shows its state, and
// the Home page shows the notice too, since a user who agreed to the
// statements before starts there. A build that names no download page has
// nothing to offer, so it does not check at all.
import { onMounted, ref } from 'vue';
import { closeWindow, invoke, openUrl } from '@/bridge';
import { webAddresses } from '@/settings';

let asked: Promise<boolean> | undefined;

function updateAvailable(): Promise<boolean> {
  asked ??= (async () => {
    if ((await webAddresses()).download === '') return false;
    try {
      return (await invoke('request_version', {})) === 200;
    } catch {
      // A failed check shows nothing: the page behaves as without an update.
      return false;
    }
  })();
  return asked;
}

export function useUpdateCheck() {
  const checking = ref(false);
  const available = ref(false);
  onMounted(async () => {
    checking.value = (await webAddresses()).download !== '';
    try {
      available.value = await updateAvailable();
    } finally {
      checking.value = false;
    }
  });
  async function openDownloadPage(): Promise<void> {
    await openUrl((await webAddresses()).download);
    await closeWindow();
  }
  return { checking, available, openDownloadPage };
}
