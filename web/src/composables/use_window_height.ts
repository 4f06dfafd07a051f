// The window's inner height, kept up to date while the page is shown.
import { onBeforeUnmount, onMounted, ref } from 'vue';
import type { Ref } from 'vue';

export function useWindowHeight(): Ref<number> {
  const height = ref(window.innerHeight);
  const update = () => {
    height.value = window.innerHeight;
  };
  onMounted(() => window.addEventListener('resize', update));
  onBeforeUnmount(() => window.removeEventListener('resize', update));
  return height;
}
